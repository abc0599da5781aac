// Reporter ARGUMENT: the uploader the game client starts after writing a reported round's
// record. ARGUMENT is "uid=…&drt=…&typ=…&sip=…&usr=…&pwd=…&nam=…"; the file drt + nam less
// ".zip" is sent byte for byte by HTTP PUT to sip + its name. Exit status 0 when the server took
// it (2xx), 1 when it did not or could not be reached, 2 for a bad argument or a missing file.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/text/PercentCode.h"
#include "tools/reporter/HttpPut.h"
#include "tools/reporter/UploadJob.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: Reporter uid=...&drt=...&typ=...&sip=...&usr=...&pwd=...&nam=...\n");
        return 2;
    }
    const auto job = reporter::ParseUploadJob(argv[1]);
    if (!job) {
        std::fprintf(stderr, "Reporter: drt, sip and nam are needed\n");
        return 2;
    }
    const std::string name = reporter::RecordName(*job);
    std::ifstream in(job->folder + name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "Reporter: no file %s%s\n", job->folder.c_str(), name.c_str());
        return 2;
    }
    std::ostringstream body;
    body << in.rdbuf();
    std::string url = job->server;
    if (url.empty() || url.back() != '/') url += '/';
    constexpr uint32_t kAnswerWithinMs = 30000;
    const int status = reporter::HttpPut(url + platform::text::PercentEscape(name), body.str(), kAnswerWithinMs);
    if (status < 200 || status > 299) {
        std::fprintf(stderr, "Reporter: %s not taken by %s (%d)\n", name.c_str(), url.c_str(), status);
        return 1;
    }
    return 0;
}
