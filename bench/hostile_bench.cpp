// Files at the edge of what the toy reads: each is refused or loaded in time that grows
// with the file, never with its square. A skeleton of 400,000 bones (about 15 MB, under the
// input limit) read and checked, and the text of a catalogue entry nested 100,000 elements
// deep gathered. Each the median of 5 runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/data/xml_document.h"
#include "engine/skeleton/skeleton_data.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double medianMs(F run) {
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main() {
    constexpr int bones = 400000;
    std::string skeleton = R"({"format": 1, "bones": [{"name": "0"})";
    for (int i = 1; i < bones; ++i) skeleton += fmt::format(R"(, {{"name": "{:x}", "parent": "{:x}"}})", i, i / 2);
    skeleton += "]}";
    const double skeletonMs = medianMs([&] {
        std::string error;
        if (!engine::SkeletonData::parse(skeleton, "many.json", error)) std::fprintf(stderr, "%s\n", error.c_str());
    });
    std::printf("skeleton of %d bones (%.1f MB) read ms: %.1f\n", bones, skeleton.size() / 1e6, skeletonMs);

    constexpr int depth = 100000;
    std::string xml = "<e>";
    for (int i = 0; i < depth; ++i) xml += "<i>";
    xml += "text";
    for (int i = 0; i < depth; ++i) xml += "</i>";
    xml += "</e>";
    std::string error;
    auto doc = engine::XmlDocument::parse(xml, "deep.xml", error);
    const double textMs = medianMs([&] { (void)engine::XmlDocument::textContent(doc->root()); });
    std::printf("catalogue entry %d elements deep, text gathered ms: %.2f\n", depth, textMs);
    return 0;
}
