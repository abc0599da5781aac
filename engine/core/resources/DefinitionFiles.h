// The installation's definition files as the source manager sees them: it hands over the files
// it is given and asks for look redirects. The loader that reads them (engine/effects) puts
// itself here while it lives; without one, files are not taken and nothing is redirected.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

class DefinitionFiles {
public:
    virtual ~DefinitionFiles() = default;
    // Mode 6: .cfg, .pte, .mmc, .ptb by the path's ending; mode 7: .sdc.
    virtual void AddDefinitionFile(int mode, const std::string& path) = 0;
    virtual uint64_t FindLookRedirect(uint64_t id) const = 0;

    static DefinitionFiles* Current();

protected:
    static void SetCurrent(DefinitionFiles* files);
};

}  // namespace quillon
