// qx-packwriter DESCRIPTION OUTPUT_DIR: writes the packs and definition files of a description.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/packwriter/DescriptionParser.h"
#include "tools/packwriter/PackWriter.h"

// Exits with 2 for a wrong argument count, 1 when reading, parsing or writing fails, and 0 on
// success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qx-packwriter DESCRIPTION OUTPUT_DIR\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "qx-packwriter: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string base = argv[1];
    size_t slash = base.rfind('/');
    // packs/demo.txt gives "packs"; a bare demo.txt gives the current folder.
    base = slash == std::string::npos ? "." : base.substr(0, slash);
    qx::packwriter::Description d;
    std::string error;
    // Parsing must succeed as a whole before WriteDescription runs, so a bad description writes
    // nothing.
    if (!qx::packwriter::ParseDescription(text.str(), d, &error, base) ||
        !qx::packwriter::WriteDescription(d, argv[2], &error)) {
        std::cerr << "qx-packwriter: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    return 0;
}
