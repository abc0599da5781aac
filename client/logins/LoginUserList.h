// What the remembered logins need of the login window's user list: rows of account names,
// each with the position of its entry in SavedUserList as item data. The login window
// implements it; selecting a row runs the window's own click behaviour (account box, password
// box and remember tick from the entry, see Mod_Function::SavedPasswordAt).
#pragma once

#include <cstdint>
#include <string>

class LoginUserList {
public:
    virtual ~LoginUserList() = default;

    virtual void Clear() = 0;  // removes every row
    virtual void AddItem(const std::u16string& text, int32_t itemData) = 0;
    virtual int32_t ListCount() const = 0;
    virtual int32_t ItemData(int32_t row) const = 0;
    // Selects a row (0-based) and runs the list's click behaviour.
    virtual void SetListIndex(int32_t row) = 0;
    // The login window's password box.
    virtual void SetPasswordText(const std::u16string& text) = 0;
};
