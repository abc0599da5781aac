// The hall-server stand-in's accounts and notices, kept in a small UTF-8 file that the peer
// reloads when it changes. Lines ("#" starts a comment):
//   account <name> <nickname> <id> <gold> <head> <banned 0|1> <salt> <digest>
//   notice <text>
// <digest> is the lower-case hexadecimal MD5 of <salt> followed by the credential the client
// sends (the MD5Text of the MD5Text of the password): the file never holds the credential.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct HallAccount {
    std::string name, nickname;
    int32_t id = 0;
    double gold = 0;
    int head = 0;
    bool banned = false;
    std::string salt, digest;
};

class HallState {
public:
    // Reads the file; false (and nothing changed) when it cannot be read or a line is wrong.
    bool Load(const std::string& path, std::string* error = nullptr);
    const std::string& Path() const { return path_; }
    // Re-reads the file when its modification time or size changed. `goldChanged` gets the
    // accounts whose gold differs from before, `newNotices` the notices not there before.
    bool ReloadIfChanged(std::vector<std::string>* goldChanged, std::vector<std::string>* newNotices);
    // Re-reads the file whatever its time and size (a change the peer itself has just written),
    // telling what moved as ReloadIfChanged does; false when it cannot be read.
    bool Reload(std::vector<std::string>* goldChanged, std::vector<std::string>* newNotices);

    const HallAccount* Find(const std::string& name) const;
    const HallAccount* FindId(int32_t id) const;
    // 0 accepted, 3 unknown account or wrong credential, 5 banned.
    int Check(const std::string& name, const std::string& credential) const;
    const std::vector<std::string>& Notices() const { return notices_; }

    // Appends an account line to the file (under the file's lock, HallLedger.h) and takes the
    // account in; false (nothing changed) when the name is taken or the file cannot be written.
    bool AddAccount(const HallAccount& account, std::string* error = nullptr);
    // Whether an account has this nickname.
    bool NicknameTaken(const std::string& nickname) const;
    size_t AccountCount() const { return accounts_.size(); }
    // The `n` accounts with the most gold, most first (equal gold: by name).
    std::vector<HallAccount> Richest(size_t n) const;
    // The largest user id so far (0 without accounts).
    int32_t MaxId() const;

    // The <digest> of a credential under a salt.
    static std::string Digest(const std::string& salt, const std::string& credential);
    // The account line for a password as typed (the credential computed as the client does).
    static std::string AccountLine(const HallAccount& a, const std::string& password);

private:
    bool Parse(const std::string& text, std::map<std::string, HallAccount>& accounts,
               std::vector<std::string>& notices, std::string* error) const;
    std::string path_;
    std::map<std::string, HallAccount> accounts_;
    std::vector<std::string> notices_;
    int64_t stamp_ = -1;
    int64_t size_ = -1;
};
