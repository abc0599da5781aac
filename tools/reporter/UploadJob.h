// What the game client asks the uploader `Reporter` to do, from its one argument
// "uid=…&drt=…&typ=…&sip=…&usr=…&pwd=…&nam=…" (each value percent-escaped): the file drt + nam
// less its ".zip" goes to the upload server sip under that file's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace reporter {

struct UploadJob {
    std::string user;      // uid: the player's name
    std::string folder;    // drt: the record folder, ending with "/"
    std::string type;      // typ: "qmr"
    std::string server;    // sip: "http://host:port/path/"
    std::string account;   // usr
    std::string password;  // pwd
    std::string name;      // nam: the record file's name followed by ".zip"
};

// The job, or nothing when drt, sip or nam is missing or empty. Unknown fields are skipped; a
// field named twice keeps its first value.
std::optional<UploadJob> ParseUploadJob(std::string_view argument);

// The record file's name: nam less a trailing ".zip" (the record goes up as it was written).
std::string RecordName(const UploadJob& job);

}  // namespace reporter
