// What pdfinfo reads from a PDF the tests exported: its page count and every page's size.
#pragma once

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// What a shell command prints.
inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

// A path as one single-quoted shell word.
inline std::string ShellQuote(const std::filesystem::path& p) {
    std::string q = "'";
    for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct PdfInfo {
    int pages = 0;
    std::vector<std::pair<double, double>> sizes;  // per page, points
};

// The page count and every page's size, as pdfinfo reads them (no pages: not a PDF).
inline PdfInfo ReadPdf(const std::filesystem::path& pdf) {
    PdfInfo info;
    const std::string summary = Shell("pdfinfo " + ShellQuote(pdf) + " 2>&1");
    std::smatch m;
    if (std::regex_search(summary, m, std::regex(R"(Pages:\s+(\d+))"))) info.pages = std::stoi(m[1]);
    if (info.pages == 0) return info;
    const std::string perPage =
        Shell("pdfinfo -f 1 -l " + std::to_string(info.pages) + " " + ShellQuote(pdf) + " 2>&1");
    const std::regex size(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
    for (auto it = std::sregex_iterator(perPage.begin(), perPage.end(), size); it != std::sregex_iterator();
         ++it)
        info.sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return info;
}

}  // namespace testsupport
