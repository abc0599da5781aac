/*
 * Splits the uploader's argument into named fields, fills a job from them and derives the record's
 * file name from that job.
 */
#include "tools/reporter/UploadJob.h"

#include <map>

#include "platform/text/PercentCode.h"

namespace reporter {

std::optional<UploadJob> ParseUploadJob(std::string_view argument) {
    std::map<std::string, std::string> fields;
    while (!argument.empty()) {
        const size_t amp = argument.find('&');
        const std::string_view field = argument.substr(0, amp);
        argument = amp == std::string_view::npos ? std::string_view{} : argument.substr(amp + 1);
        const size_t eq = field.find('=');
        if (eq == std::string_view::npos) continue;
        // Unescaping comes after the splitting, so an escaped & stays part of its value: nam=a%26b
        // gives a&b.
        fields.emplace(std::string(field.substr(0, eq)), platform::text::PercentUnescape(field.substr(eq + 1)));
    }
    UploadJob job{fields["uid"], fields["drt"], fields["typ"], fields["sip"], fields["usr"], fields["pwd"], fields["nam"]};
    if (job.folder.empty() || job.server.empty() || job.name.empty()) return std::nullopt;
    return job;
}

std::string RecordName(const UploadJob& job) {
    const std::string& n = job.name;
    // A name that is just ".zip" is kept, since cutting it would leave nothing.
    return n.size() > 4 && n.compare(n.size() - 4, 4, ".zip") == 0 ? n.substr(0, n.size() - 4) : n;
}

}  // namespace reporter
