// The promotion service's app list: reading it by position (TinyXML-2) into modules, apps, banners
// and the download list. It runs on the main thread inside the fetch's completion, so its cost is a
// frame's hitch: the packaged list, and a list at the 1 MiB cap.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Classes/TuiGuang.h"
#include "engine/assets/FileUtils.h"

namespace {

// A list of `modules` modules of `apps` apps each and 8 banners, in the service's positional shape.
std::string bigList(int modules, int apps) {
    std::string xml = "<color><a>255</a><r>255</r><g>248</g><b>225</b></color>\n<shows>";
    for (int i = 0; i < 8; ++i) {
        xml += "<show><id>" + std::to_string(i) + "</id><image>http://promo.example/b" + std::to_string(i) +
               ".png</image><image2>http://promo.example/b" + std::to_string(i) + "_2.png</image2><package>org.example.app" +
               std::to_string(i) + "</package></show>";
    }
    xml += "</shows>\n<modules>";
    for (int m = 0; m < modules; ++m) {
        xml += "<module><id>" + std::to_string(m) + "</id><name>模块</name><image>http://promo.example/m" + std::to_string(m) +
               ".png</image><apps>";
        for (int a = 0; a < apps; ++a) {
            const std::string package = "org.example.m" + std::to_string(m) + ".app" + std::to_string(a);
            xml += "<app><id>" + std::to_string(a) + "</id><name>应用名称</name><about>一个小游戏</about><url>http://promo.example/" +
                   package + ".png</url><version>1.2." + std::to_string(a) + "</version><package>" + package +
                   "</package><appleid>123456789</appleid><schemes>example://</schemes></app>";
        }
        xml += "</apps></module>";
    }
    return xml + "</modules>\n";
}

void parse(benchmark::State& state, const std::string& text) {
    TuiGuangData data;
    std::vector<AppData> downloads;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TuiGuang::parseAppList(text, data, downloads));
        benchmark::DoNotOptimize(downloads.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["apps"] = static_cast<double>(downloads.size());
}

void BM_ParsePackagedList(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    if (!stage::FileUtils::readFile(ZG_RESOURCES_DIR "/update/app.xml", bytes)) {
        state.SkipWithError("no packaged update/app.xml (build the resources)");
        return;
    }
    parse(state, std::string(bytes.begin(), bytes.end()));
}
BENCHMARK(BM_ParsePackagedList);

void BM_ParseListAtTheCap(benchmark::State& state) {
    const std::string text = bigList(20, 180);  // about 1 MiB
    state.counters["bytes"] = static_cast<double>(text.size());
    parse(state, text);
}
BENCHMARK(BM_ParseListAtTheCap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
