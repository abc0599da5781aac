// The reported round's record written to the record folder (the folder emptied first, so that
// only the newest record waits for the uploader) and handed to the uploader program "Reporter"
// of the platform folder, which is started and not waited for; and the record emptied.
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/RoundRecordFile.h"
#include "cardgame/rules/TableRecords.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/FileOps.h"
#include "platform/system/Files.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

#include <fstream>

namespace Mod_Function {

namespace {

constexpr const char* kRecordModule = "Mod_Function";

// A VbError thrown inside `statement` ends at the trap, so the steps after it in the caller still
// run.
void RecordStep(const char* procedure, const std::function<void()>& statement) {
    platform::sys::Trap(procedure, kRecordModule, statement);
}

}  // namespace

// Without a match for "Reporter" in the platform folder it returns quietly, with nothing logged.
// `uploadName` is just passed on in the argument; nothing is packed here.
void UpLoadFtpFile(const std::string& folder, const std::string& uploadName) {
    const std::string platformFolder = Mod_Game::HallRootPath;
    const std::vector<std::string> found = platform::sys::MatchFolder(platformFolder, "Reporter");
    if (found.empty()) return;
    const RoundRecord::UploadSettings settings = RoundRecord::ReadUploadSettings();
    const std::string argument = RoundRecord::UploaderArgument(TableRecords::MyTableInfo.Players[0].NickName, folder,
                                                               settings.server, settings.user, settings.password, uploadName);
    RecordStep("UpLoadFtpFile", [&] {
        // The match is joined without a separator, so HallRootPath has to end in one. A negative
        // result becomes an error for the trap to log.
        if (platform::sys::StartProcess(platformFolder + found.front(), {argument}, {}, platform::sys::ShowHint::Minimised) < 0)
            throw platform::sys::VbError(platform::sys::err::kFileNotFound, "the uploader could not be started");
    });
}

// The order matters: the folder is emptied before the new file is written, the uploader starts
// once that file is closed, and CleanUpFuPan runs last because it empties the round's data.
void WriteFuPan() {
    if (CallProbe) CallProbe("WriteFuPan", {});
    const TableInfo& t = TableRecords::MyTableInfo;
    // The numbers go on from the base, wrapping at 32 bits.
    const auto number = static_cast<int32_t>(static_cast<uint32_t>(RoundRecord::RecordNameBase) +
                                             static_cast<uint32_t>(RoundRecord::RecordCount));
    const std::u16string name = RoundRecord::RecordFileName(number, t.MyUserId, t.GameId, t.Roomid);
    // Raised after the name is made, so a count of 0 gives the base number itself and the next
    // record base + 1. It stands outside the traps: a record that fails to be written still uses
    // up its number.
    ++RoundRecord::RecordCount;
    const std::string folder = Mod_Game::FuPanPath;
    RecordStep("WriteFuPan", [&] {
        if (!platform::sys::FolderExists(folder)) {
            if (!platform::sys::CreateFolder(folder))
                throw platform::sys::VbError(platform::sys::err::kFileNotFound, "the record folder could not be made");
            // Leaves just this step: a folder made now holds nothing to delete, and the writing
            // below still follows.
            return;
        }
        for (const std::string& old : platform::sys::MatchFolder(folder, "*")) platform::sys::DeleteFile(folder + "/" + old);
    });
    const std::string file = platform::text::ToUtf8(name);
    RecordStep("WriteFuPan", [&] {
        // Binary mode keeps the GBK bytes free of line-end translation.
        std::ofstream out(folder + "/" + file, std::ios::binary | std::ios::trunc);
        out << platform::text::ToGbk(RoundRecord::RecordFileText(name));
        // Covers a failed opening too, since the stream then stays in its failed state through the
        // output above.
        if (!out) throw platform::sys::VbError(platform::sys::err::kFileNotFound, "the record file could not be written");
    });
    UpLoadFtpFile(folder + "/", file + ".zip");
    RoundRecord::RecordUploaded = 1;
    CleanUpFuPan();
}

// RecordCount is left alone so that the numbering goes on over the rounds, and so is
// RecordUploaded, which WriteFuPan has just set.
void CleanUpFuPan() {
    if (CallProbe) CallProbe("CleanUpFuPan", {});
    using namespace RoundRecord;
    RoundEnded = SeatsRefreshed = 0;
    RecordHands = {};
    RecordResults = {};
    RecordPlays.clear();
    RecordPlayCount = 0;
    RecordBottom = {};
    ReportMade = 0;
}

}  // namespace Mod_Function
