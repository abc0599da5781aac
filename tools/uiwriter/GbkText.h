// UTF-8 text made GBK for the files the writers make; nothing is replaced on the way.
#pragma once

#include <string>

namespace qx::uiwriter {

// `text` in GBK. Throws std::runtime_error "<what> not representable in GBK" when a character has
// no GBK code, and "no GBK converter" when the system has none.
std::string StrictUtf8ToGbk(const std::string& text, const std::string& what);

}  // namespace qx::uiwriter
