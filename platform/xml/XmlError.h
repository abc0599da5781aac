// A failure of the XML document model: a path that cannot be evaluated, a node moved to a
// place it cannot go, a name that is no XML name, a file that cannot be written.
#pragma once

#include <stdexcept>
#include <string>

namespace platform::xml {

class XmlError : public std::runtime_error {
public:
    explicit XmlError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace platform::xml
