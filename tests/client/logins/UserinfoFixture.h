// A fresh user folder per test with the remembered logins pointed at its userinfo.ini, a fixed
// machine code, a settable login time and a fake login-window list.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <unistd.h>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "client/logins/RememberedLogins.h"
#include "client/logins/SavedPasswordCodec.h"
#include "platform/text/TextCodec.h"

inline const std::u16string kMachine = u"8d777f385d3dfec84a1b2c3d4e5f6071";

// The login window's list as the window will behave: selecting a row puts its text into the
// account box and the entry's deciphered password into the password box, with the tick.
class FakeUserList : public LoginUserList {
public:
    struct Row { std::u16string text; int32_t itemData; };
    std::vector<Row> rows;
    std::u16string account = u"(untouched)";
    std::u16string password = u"(untouched)";
    bool tick = false;
    int selected = -1;

    void Clear() override { rows.clear(); selected = -1; }
    void AddItem(const std::u16string& text, int32_t itemData) override {
        rows.push_back({text, itemData});
    }
    int32_t ListCount() const override { return static_cast<int32_t>(rows.size()); }
    int32_t ItemData(int32_t row) const override { return rows.at(static_cast<size_t>(row)).itemData; }
    void SetListIndex(int32_t row) override {
        selected = row;
        const Row& r = rows.at(static_cast<size_t>(row));
        account = r.text;
        const std::u16string pw = Mod_Function::SavedPasswordAt(r.itemData);
        password = pw;
        tick = !Mod_Function::SavedUserList[static_cast<size_t>(r.itemData)].userpwd.empty();
    }
    void SetPasswordText(const std::u16string& text) override { password = text; }

    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> out;
        for (const auto& r : rows) out.push_back(r.text);
        return out;
    }
};

class UserinfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id too: two test runs on one machine must not share the folder.
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("qx_client_logins_") + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
                info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "user");
        std::filesystem::create_directories(dir_ / "games" / "g");
        Mod_Function::SetUserinfoPath(platform::text::FromUtf8(File()));
        Mod_Function::SetSavedPasswordKey(kMachine);
        Mod_Function::SetLoginUserList(&list_);
        Mod_Function::SetLoginTimeSource([this] { return now_; });
        for (auto& r : Mod_Function::SavedUserList) r = SavedUserRecord{};
        SetTime(0);
    }
    void TearDown() override {
        Mod_Function::SetLoginUserList(nullptr);
        Mod_Function::SetLoginTimeSource(nullptr);
        std::filesystem::remove_all(dir_);
    }

    std::string File() const { return (dir_ / "user" / "userinfo.ini").string(); }
    // The same file as the game client names it, from its game folder two levels down.
    std::string GameClientFile() const {
        return (dir_ / "games" / "g").string() + "\\..\\..\\user\\userinfo.ini";
    }

    // The login time: 2026-12-13 20:00:00 plus `seconds` (below a day).
    void SetTime(int seconds) {
        now_ = {2026, 12, 13, 20 + seconds / 3600, seconds / 60 % 60, seconds % 60};
    }
    static std::string TimeText(int seconds) {
        return platform::text::ToUtf8(Mod_Function::FormatLoginTime(
            {2026, 12, 13, 20 + seconds / 3600, seconds / 60 % 60, seconds % 60}));
    }

    // Text of a file holding the section "user" with these lines (UTF-8 here, GBK on disk).
    static std::string Ini(std::initializer_list<std::string> lines) {
        std::string out = "[user]\r\n";
        for (const auto& l : lines) out += l + "\r\n";
        return out;
    }
    static std::string Stored(const std::u16string& password) {
        return platform::text::ToUtf8(Mod_DEs::EncryptString(password, kMachine));
    }

    void WriteFile(const std::string& utf8) {
        std::ofstream(File(), std::ios::binary) << platform::text::Utf8ToGbk(utf8);
    }
    std::string ReadFile() const {
        std::ifstream in(File(), std::ios::binary);
        return platform::text::GbkToUtf8(
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    static unsigned Mode(const std::string& path) {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0) return 0;
        return st.st_mode & 07777;
    }

    // The list as names, newest first, and the slots they stand under.
    static std::vector<std::u16string> Order() {
        std::vector<std::u16string> out;
        for (size_t i = 1; i <= 10 && !Mod_Function::SavedUserList[i].username.empty(); ++i)
            out.push_back(Mod_Function::SavedUserList[i].username);
        return out;
    }
    static std::vector<int> Slots() {
        std::vector<int> out;
        for (size_t i = 1; i <= 10 && !Mod_Function::SavedUserList[i].username.empty(); ++i)
            out.push_back(Mod_Function::SavedUserList[i].slot);
        return out;
    }

    std::filesystem::path dir_;
    FakeUserList list_;
    platform::sys::LocalDateTime now_;
};
