// Loading and saving a "Projects.xml" of 1,000 projects, against a bare parse and print of
// the same file by the XML library. Goal: at most twice the bare parse and print.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>

#include "book/data/PGXBookDataEnv.h"
#include "book/data/ProjectManager.h"
#include "BenchHome.h"

namespace {

struct Fixture {
    Fixture() {
        PGXBookDataEnv::SetLogSink([](const std::string&) {});
        path = (home.Root() / "Projects.xml").string();
        ProjectManager m;
        m.LoadProjectsFromFilePath(path, true);
        for (int i = 0; i < 1000; ++i) {
            m.AddNewBookItem("Project " + std::to_string(i) + "  with\tblanks");
            BookItem* b = m.GetNthBookItem(0);
            b->SetSizeCode("large_square");
            b->SetPaperCode("premium_lustre_paper");
            b->SetCoverCode("imagewrap");
            b->SetINDDPagesFilePath("/home/user/Documents/Books/Project " + std::to_string(i) + "/Pages.indd");
            b->SetINDDCoverFilePath("/home/user/Documents/Books/Project " + std::to_string(i) + "/Cover.indd");
        }
        m.SaveProjectsFile();
    }
    BenchHome home;
    std::string path;
};

Fixture& TheFixture() {
    static Fixture f;
    return f;
}

void BM_ProjectsLoadSave(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        ProjectManager m;
        m.LoadProjectsFromFilePath(f.path, false);
        benchmark::DoNotOptimize(m.SaveProjectsFile());
    }
}
BENCHMARK(BM_ProjectsLoadSave)->Unit(benchmark::kMillisecond);

void BM_BareParsePrint(benchmark::State& state) {
    Fixture& f = TheFixture();
    const std::string out = f.path + ".bare";
    for (auto _ : state) {
        TiXmlDocument doc;
        doc.LoadFile(f.path.c_str());
        benchmark::DoNotOptimize(doc.SaveFile(out.c_str()));
    }
}
BENCHMARK(BM_BareParsePrint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
