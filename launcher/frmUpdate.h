// The update window. This slice gives it its least body: the hidden window is loaded, the run's
// data is set up (update servers, installed version, request paths), and in hall mode an
// installed platform client is started with its version as the command line. The update state
// machine over HTTP takes this place in the networked half.
#pragma once

#include <string>

namespace frmUpdate {

extern std::u16string LocalVersion;  // installed version of the target

void Load();
void InitDownloadData();
// Runs until the update run is over.
void Run();

}  // namespace frmUpdate
