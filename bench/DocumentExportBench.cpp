// Export of host documents: a 200-page book as PDF (every page with a placed photo, the
// document's bleed), and one wall-art page as JPEG at 150 ppi. Every iteration starts without
// the output file and is checked: the export succeeded and wrote a PDF (a JPEG).
#include <benchmark/benchmark.h>

#include "BenchHome.h"
#include "BenchKit.h"
#include "GBenchFail.h"
#include "host/Document.h"
#include "host/DocumentExport.h"

namespace {

std::unique_ptr<host::Document> Book(const std::filesystem::path& photo, int pages) {
    auto doc = host::Document::MakeNew(432, 648, pages);
    doc->SetBleed({9, 9, 9, 9});
    doc->AddSwatch({"Rule", "CMYK", {0, 0, 0, 60}});
    for (auto& p : doc->Pages()) {
        host::PageItem photoFrame;
        photoFrame.bounds = {36, 36, 400, 396};
        photoFrame.image = photo.string();
        photoFrame.imageWidth = 1200;
        photoFrame.imageHeight = 800;
        host::PageItem rule;
        rule.bounds = {420, 36, 422, 396};
        rule.fill = "Rule";
        p.items = {photoFrame, rule};
    }
    return doc;
}

// Runs export once per iteration into out (removed first, untimed); false ends the run.
template <class Export>
void ExportEachIteration(benchmark::State& state, const std::filesystem::path& out, const std::string& head,
                         Export&& exportOnce) {
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(out);
        state.ResumeTiming();
        const bool ok = exportOnce();
        state.PauseTiming();
        try {
            benchkit::Require(ok, "the export failed");
            benchkit::RequireFileBegins(out, head);
        } catch (const benchkit::WorkNotDone& e) {
            return gbenchfail::Fail(state, e.what());
        }
        state.ResumeTiming();
    }
}

void BM_PdfBook200Pages(benchmark::State& state) {
    BenchHome home;
    const auto photo = home.Root() / "photo.jpg";
    auto source = host::Document::MakeNew(1200 * 72 / 300.0, 800 * 72 / 300.0, 1);
    source->AddSwatch({"Sky", "RGB", {40, 120, 220}});
    host::PageItem sky;
    sky.bounds = {0, 0, 192, 288};
    sky.fill = "Sky";
    source->Pages()[0].items = {sky};
    if (!host::ExportJPEG(*source, photo, {300, 85, 0, false})) return gbenchfail::Fail(state, "no photo");
    auto doc = Book(photo, static_cast<int>(state.range(0)));
    host::PDFExportSettings settings;
    settings.useDocumentBleed = true;
    const auto out = home.Root() / "book.pdf";
    ExportEachIteration(state, out, "%PDF", [&] { return host::ExportPDF(*doc, out, settings); });
    state.counters["pages"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PdfBook200Pages)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_JpegWallArt150ppi(benchmark::State& state) {
    BenchHome home;
    auto doc = host::Document::MakeNew(2520, 1800, 1);
    doc->AddSwatch({"Sky", "RGB", {40, 120, 220}});
    host::PageItem sky;
    sky.bounds = {0, 0, 1800, 2520};
    sky.fill = "Sky";
    doc->Pages()[0].items = {sky};
    const auto out = home.Root() / "art.jpg";
    ExportEachIteration(state, out, "\xFF\xD8", [&] {
        return host::ExportJPEG(*doc, out, {150, 90, 0, false});
    });
}
BENCHMARK(BM_JpegWallArt150ppi)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return gbenchfail::Run(argc, argv, "bench_document_export");
}
