// Loading and saving a "Projects.xml" of 1,000 projects, in pairs with the XML library's bare
// load and durable save of the same file (printed aside, fsync, rename, fsync of the folder),
// which the project's save must do too. Each run is 10 loads and saves; each one is checked:
// the save succeeded, the file holds 1,000 projects and loading it back gives 1,000.
//
//   scripts/bench projects_file
#include <fcntl.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "BenchHome.h"
#include "BenchKit.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/data/ProjectManager.h"

namespace {

using benchkit::Require;

// Every file written and checked holds this many projects, and kRounds loads and saves make up one
// timed run.
constexpr int kProjects = 1000;
constexpr int kRounds = 10;

void WriteProjects(const std::string& path) {
    ProjectManager m;
    // Builds the starting file once. It adds 1,000 projects whose names hold a double space and a
    // tab, sets codes and document paths through the item at index 0, then saves once.
    m.LoadProjectsFromFilePath(path, true);
    for (int i = 0; i < kProjects; ++i) {
        m.AddNewBookItem("Project " + std::to_string(i) + "  with\tblanks");
        BookItem* b = m.GetNthBookItem(0);
        b->SetSizeCode("large_square");
        b->SetPaperCode("premium_lustre_paper");
        b->SetCoverCode("imagewrap");
        b->SetINDDPagesFilePath("/home/user/Documents/Books/Project " + std::to_string(i) + "/Pages.indd");
        b->SetINDDCoverFilePath("/home/user/Documents/Books/Project " + std::to_string(i) + "/Cover.indd");
    }
    Require(m.SaveProjectsFile() == 0, "cannot write the projects file");
}

double LoadSave(const std::string& path) {
    double seconds = 0;
    for (int i = 0; i < kRounds; ++i) {
        benchkit::Stopwatch sw;
        // The timed span covers constructing the manager, loading, saving and destroying it,
        // because the scope closes before the stopwatch is read. Reloading and the count check
        // stay outside it.
        int saved = -1;
        {
            ProjectManager m;
            m.LoadProjectsFromFilePath(path, false);
            saved = m.SaveProjectsFile();
        }
        seconds += sw.Seconds();
        ProjectManager back;
        back.LoadProjectsFromFilePath(path, false);
        benchkit::RequireProjectsSaved(saved, path, back.GetBookItemCount(), kProjects);
    }
    return seconds;
}

// Counts the ProjectItem children of the root element. A file with no root element gives 0 and so
// fails the 1,000 check.
int CountRecords(const TiXmlDocument& doc) {
    int n = 0;
    const TiXmlElement* root = doc.RootElement();
    for (const TiXmlElement* e = root ? root->FirstChildElement("ProjectItem") : nullptr; e;
         e = e->NextSiblingElement("ProjectItem")) {
        ++n;
    }
    return n;
}

// The bare library: load, print aside, fsync, rename, fsync the folder.
double BareDurable(const std::string& path) {
    // Writes to a separate .bare file, so the input every round loads stays the file WriteProjects
    // made. The aside file is renamed over it only after its bytes are synced.
    const std::string out = path + ".bare";
    const std::string aside = out + ".aside";
    const std::string folder = std::filesystem::path(path).parent_path().string();
    double seconds = 0;
    for (int i = 0; i < kRounds; ++i) {
        benchkit::Stopwatch sw;
        bool ok = false;
        {
            TiXmlDocument doc;
            ok = doc.LoadFile(path.c_str());
            FILE* f = ok ? std::fopen(aside.c_str(), "wb") : nullptr;
            // Each step runs only while ok holds, and the file is closed whenever it opened, even
            // after a failed print or sync.
            ok = f && doc.SaveFile(f) && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
            if (f) ok = std::fclose(f) == 0 && ok;
            ok = ok && std::rename(aside.c_str(), out.c_str()) == 0;
            // Syncing the folder makes the rename itself durable, not just the file's bytes.
            const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ok = ok && dir >= 0 && ::fsync(dir) == 0;
            if (dir >= 0) ::close(dir);
        }
        seconds += sw.Seconds();
        TiXmlDocument back;
        back.LoadFile(out.c_str());
        // ok becomes 0 or 1, matching the return code of the project's save, so both sides go
        // through one check.
        benchkit::RequireProjectsSaved(ok ? 0 : 1, out, CountRecords(back), kProjects);
    }
    return seconds;
}

void Bench() {
    // Routes the book-data log to a sink that drops every line.
    PGXBookDataEnv::SetLogSink([](const std::string&) {});
    BenchHome home;
    const std::string path = (home.Root() / "Projects.xml").string();
    WriteProjects(path);
    const benchkit::Figure figure{"Projects.xml, 1,000 projects, load + save vs durable bare TinyXML", false,
                                  2.0};
    const auto ratios = benchkit::RunPairs({figure}, benchkit::PairCount(), 1, [&] { return LoadSave(path); },
                                           {[&] { return BareDurable(path); }});
    // Each side's figure covers kRounds rounds, so the printed time is per load and save. A 1.2 s
    // run shows as 0.12 s.
    benchkit::Report(std::cout, figure, ratios[0],
                     [](double s) { return benchkit::SecondsText(s / kRounds); });
}

}  // namespace

int main() {
    return benchkit::Main("bench_projects_file", Bench);
}
