// PDF export presets: the few settings the host's PDF export takes from a ".joboptions" file.
#include <cctype>
#include <sstream>

#include "host/DocumentExport.h"
#include "platform/Platform.h"

namespace host {
namespace {

// The text's tokens: names ("/Name"), words, numbers, "[", "]", "<<", ">>" and (strings).
std::vector<std::string> Tokens(const std::string& text) {
    // A string token keeps its opening "(" as a marker but drops the closing one. Nested
    // parentheses are kept, e.g. "(a(b)c)" gives "(a(b)c", and a backslash keeps the next
    // character literally, so "\n" becomes "n".
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '%') {  // a comment to the end of the line
            while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
        } else if (c == '(') {
            size_t depth = 1, j = i + 1;
            std::string s;
            while (j < text.size() && depth > 0) {
                if (text[j] == '\\' && j + 1 < text.size()) {
                    s += text[j + 1];
                    j += 2;
                    continue;
                }
                if (text[j] == '(') ++depth;
                if (text[j] == ')' && --depth == 0) break;
                s += text[j++];
            }
            out.push_back("(" + s);
            // For an unterminated string, j stops at the text's end, so i passes the end and the
            // loop stops.
            i = j + 1;
        } else if (c == '[' || c == ']') {
            out.emplace_back(1, c);
            ++i;
        } else if ((c == '<' || c == '>') && i + 1 < text.size() && text[i + 1] == c) {
            out.emplace_back(2, c);
            i += 2;
        } else {
            // The first character is always taken, so the scan advances even on a delimiter such
            // as '/'. A word then ends at whitespace or a delimiter, so "/Name/X" yields "/Name"
            // and "/X".
            size_t j = i + 1;
            while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) &&
                   std::string("/[]()<>%").find(text[j]) == std::string::npos)
                ++j;
            out.push_back(text.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

// The whole token must parse in the classic locale: "9" and "4.5" pass, while "12pt" fails because
// the stream is not at its end.
bool ToNumber(const std::string& s, double& v) {
    std::istringstream in(s);
    in.imbue(std::locale::classic());
    in >> v;
    return !in.fail() && in.eof();
}

}  // namespace

std::filesystem::path PDFExportPresetFolder() {
    auto roaming = platform::GetSpecialFolder(platform::SpecialFolder::RoamingAppData);
    // An empty path here makes FindPDFExportPreset report that no preset exists.
    if (!roaming) return {};
    return *roaming / "Adobe" / "Adobe PDF" / "Settings";
}

PDFExportSettings ParsePDFExportPreset(const std::string& text, const std::string& fallbackName) {
    PDFExportSettings s;
    s.presetName = fallbackName;
    const std::vector<std::string> t = Tokens(text);
    // Scans each adjacent token pair, so a key appearing twice takes its last value.
    // /UseDocumentBleed followed by anything other than "true" sets false.
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] == "/Name" && t[i + 1].size() > 0 && t[i + 1][0] == '(') {
            s.presetName = t[i + 1].substr(1);
        } else if (t[i] == "/UseDocumentBleed") {
            s.useDocumentBleed = t[i + 1] == "true";
        } else if (t[i] == "/BleedOffset" && t[i + 1] == "[" && i + 6 < t.size() && t[i + 6] == "]") {
            double v[4];
            bool ok = true;
            for (size_t k = 0; k < 4; ++k) ok = ok && ToNumber(t[i + 2 + k], v[k]) && v[k] >= 0 && v[k] <= 72 * 6;
            if (ok) s.bleed = {v[0], v[1], v[2], v[3]};
        }
    }
    return s;
}

bool FindPDFExportPreset(const std::string& name, PDFExportSettings& out, std::string* err) {
    const std::filesystem::path folder = PDFExportPresetFolder();
    // Names containing '/' or equal to "." or ".." are refused with the same message as a missing
    // file.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." || folder.empty()) {
        if (err) *err = "no PDF export preset named \"" + name + "\"";
        return false;
    }
    std::string text;
    if (!platform::ReadFileBytes(folder / (name + ".joboptions"), text)) {
        if (err) *err = "no PDF export preset named \"" + name + "\"";
        return false;
    }
    // The preset's own /Name string overrides the name given here.
    out = ParsePDFExportPreset(text, name);
    return true;
}

}  // namespace host
