// Windows from UI descriptions: reading, parsing and building a window of 60 controls (20
// buttons, 20 labels, 10 progress bars, 10 sliders) in the sample skin on the loaded engine's
// device (goal: under 10 ms); and the UI file decoder on 1 MB against the system's `base64 -d`
// of the same file in the same run ("ratio" = our time / the tool's time, the tool's time
// including its process start).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "client/Mod_Form.h"
#include "client/clsOperXML.h"
#include "platform/text/TextCodec.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tools/uiwriter/Base64.h"
#include "tools/uiwriter/GbkText.h"

namespace {

// Two benchmarks share this temp-folder helper, and each writes its input file before the timed
// loop and removes it after. The first turns generated XML into GBK and then Base64, so every
// timed pass covers the whole path from disk to built window. The second encodes random bytes
// once, then decodes the same text in process and through a shell command, timing each separately.
std::string TempFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

std::string SixtyControlWindow() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<界面>\n<大厅 W=\"800\" H=\"600\" SN=\"dating\" "
                      "FSN=\"Frame\" X=\"100\" Y=\"60\" Vi=\"True\" CM=\"True\" Ca=\"大厅\">20,20,0,10,0,0,0,0,0,0,0,0,10\n";
    // The column is i % 5 and the row i / 5, so button 1 sits at X 100, Y 20, while button 5 wraps
    // to X 10, Y 50.
    for (int i = 1; i <= 20; ++i)
        xml += "<Btn" + std::to_string(i) + " X=\"" + std::to_string(10 + (i % 5) * 90) + "\" Y=\"" +
               std::to_string(20 + (i / 5) * 30) +
               "\" SN=\"dating\" BSN=\"Button\" Ca=\"按钮\" Vi=\"True\" FN=\"\" FS=\"0\" FC=\"0\" RF=\"False\" Ti=\"提示\"/>\n";
    for (int i = 1; i <= 20; ++i)
        xml += "<Lab" + std::to_string(i) + " X=\"" + std::to_string(500) + "\" Y=\"" + std::to_string(20 * i) +
               "\" W=\"200\" H=\"18\" Ca=\"标签 <b>" + std::to_string(i) +
               "</b>\" FC=\"-1\" FN=\"宋体\" FS=\"12\" Vi=\"True\" St=\"0\" RF=\"False\"/>\n";
    for (int i = 1; i <= 10; ++i)
        xml += "<Pro" + std::to_string(i) + " X=\"10\" Y=\"" + std::to_string(200 + 20 * i) +
               "\" St=\"0\" SN=\"dating\" PBN=\"ProgressFill\" Va=\"40\" TT=\"1\"/>\n";
    for (int i = 1; i <= 10; ++i)
        xml += "<Sli" + std::to_string(i) + " X=\"250\" Y=\"" + std::to_string(200 + 20 * i) +
               "\" W=\"200\" SN=\"dating\" SB_Up=\"ScrollUp\" SB_Down=\"ScrollDown\" SB_Roll=\"ScrollThumb\" "
               "SB_Slot=\"ScrollSlot\" Ma=\"10\" Va=\"3\"/>\n";
    xml += "</大厅>\n</界面>\n";
    // The XML text above is escaped by hand: labels carry markup as entities.
    std::string escaped;
    // Only the exact strings <b> and </b> are replaced, so element tags such as <Btn1 pass through
    // unchanged. Each match advances i by one less than its length because the loop's own ++i
    // takes the last character.
    for (size_t i = 0; i < xml.size(); ++i) {
        if (xml.compare(i, 3, "<b>") == 0) { escaped += "&lt;b&gt;"; i += 2; continue; }
        if (xml.compare(i, 4, "</b>") == 0) { escaped += "&lt;/b&gt;"; i += 3; continue; }
        escaped += xml[i];
    }
    return escaped;
}

void BM_BuildSixtyControlWindow(benchmark::State& state) {
    toolkit::test::EngineHost host(QX_INSTALL_DIR);
    if (!host.Started() || !toolkit::test::LoadSampleSkin(host.Init(), QX_INSTALL_DIR, u"dating")) {
        state.SkipWithError("engine or skin not available");
        return;
    }
    // The bytes must be GBK to agree with the gb2312 encoding declared in the XML header.
    const std::string gbk = qx::uiwriter::StrictUtf8ToGbk(SixtyControlWindow(), "bench window");
    const std::string file = TempFile("qx_bench_sixty.xml");
    std::ofstream(file, std::ios::binary) << qx::uiwriter::Base64Encode(std::vector<uint8_t>(gbk.begin(), gbk.end()));
    Mod_Form::InitFormTable();
    int32_t controls = 0;
    for (auto _ : state) {
        clsOperXML xml;
        const auto root = xml.LoadXMLString(Mod_Form::ReadBase64File(file));
        // The last argument is 0 while the form table is empty and 1 once it holds a window.
        const int16_t w = Mod_Form::CreateFormFromXml(u"大厅", root, Mod_Form::FormCount() > 0 ? 1 : 0);
        auto& f = Mod_Form::Forms(w);
        // Adding the upper bounds gives 20 + 20 + 10 + 10 = 60 when control numbering starts at 1.
        controls = f.Buttons.UBound() + f.Labels.UBound() + f.ProgressBars.UBound() + f.Sliders.UBound();
    }
    state.counters["controls"] = controls;
    Mod_Form::InitFormTable();
    std::filesystem::remove(file);
}
BENCHMARK(BM_BuildSixtyControlWindow)->Unit(benchmark::kMillisecond);

void BM_Base64DecodeMegabyteAgainstTool(benchmark::State& state) {
    // The fixed seed gives the same bytes on every run, which keeps results comparable.
    std::mt19937 random(38);
    std::vector<uint8_t> bytes(1 << 20);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    const std::string text = qx::uiwriter::Base64Encode(bytes);
    const std::string file = TempFile("qx_bench_megabyte.b64");
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the tool reads it.
    std::ofstream(file, std::ios::binary) << text;
    double ours = 0, tool = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto decoded = Mod_Form::Base64Decode(text);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(decoded.data());
        // The call blocks until the shell and the tool have exited, so t2 - t1 includes starting
        // both.
        const int rc = std::system(("base64 -d --ignore-garbage '" + file + "' > /dev/null").c_str());
        const auto t2 = std::chrono::steady_clock::now();
        if (rc != 0 || decoded.size() != bytes.size()) state.SkipWithError("decoding failed");
        ours += std::chrono::duration<double>(t1 - t0).count();
        tool += std::chrono::duration<double>(t2 - t1).count();
        // Only the in-process decode counts as iteration time; the tool's share reaches the report
        // through the counters alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ++runs;
    }
    state.counters["tool_ms"] = runs ? tool / static_cast<double>(runs) * 1000 : 0;
    // This divides total by total, so 0.02 s against 0.05 s gives 0.4, and values below 1 mean the
    // in-process decoder is faster.
    state.counters["ratio"] = tool > 0 ? ours / tool : 0;
    std::filesystem::remove(file);
}
// UseManualTime is what makes SetIterationTime take effect. The fixed ten iterations also bound
// how many processes are started.
BENCHMARK(BM_Base64DecodeMegabyteAgainstTool)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
