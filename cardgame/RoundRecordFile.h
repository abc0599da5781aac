// The reported round's record as a file: the ".qmr" text of the round record (seats, bottom
// cards, hands, plays, results and a closing line naming the file), its name, and the uploader
// started on it. Counts beyond the record's room (20 cards in a hand or play, 3 bottom cards,
// 255 plays) and seats outside 0-2 are dropped and logged, never read past the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RoundRecord {

// The number the report switch message gives the record names, and the names made since.
extern int32_t RecordNameBase;

// "N_U_G_R.qmr": N the name base plus the count, U the own user id, G the game id, R the room id.
std::u16string RecordFileName(int32_t number, int32_t userId, int32_t gameId, int32_t roomId);
// The record's lines (each ended by CR LF) for the file `fileName`.
std::u16string RecordFileText(const std::u16string& fileName);

// The uploader's arguments: "uid=…&drt=…&typ=qmr&sip=…&usr=…&pwd=…&nam=…", each value
// percent-escaped, so that a "&" or "=" in a nickname adds no field.
std::string UploaderArgument(const std::u16string& nickname, const std::string& folder, const std::string& server,
                             const std::string& user, const std::string& password, const std::string& uploadName);
// The upload server's address and account: section "report" of ini/Report.ini in the game's
// folder, keys "sip", "usr" and "pwd"; the defaults stand in for a missing file or key.
struct UploadSettings {
    std::string server = "http://127.0.0.1:8765/", user = "pelmocom", password = "kq472wbn58639174";
};
UploadSettings ReadUploadSettings();

}  // namespace RoundRecord
