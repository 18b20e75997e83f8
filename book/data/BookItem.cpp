/*
 * Keeps a book's fields as strings in fBookMap: SetInitialValues fills in defaults, which each
 * child of the item's <BookData> element then overwrites. After loading, MigrateBookData runs a
 * chain of version steps; each step rewrites a few fields, raises the version by one and sets
 * fNeedsResave, so a version-1 book passes through every step in one call. SaveToXML lets
 * ProjectItem write the item element first, then appends <BookData> holding the map. UUIDs and
 * timestamps come from PGXBookDataEnv, both for the base through BookItemServices and directly
 * during loading and migration.
 */
#include "book/data/BookItem.h"

#include <tinyxml.h>

#include <cstdlib>

#include "book/data/IPGXBookData.h"
#include "book/data/PGXBookData.h"
#include "book/data/PGXBookDataEnv.h"

namespace {
std::string NewUUID() { return PGXBookDataEnv::CreateUUIDString(); }
std::string Now() { return PGXBookDataEnv::GetISO8601TimeStr(); }

// Only ASCII letters are lowered; the migration steps use it for case-insensitive substring tests.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
}  // namespace

const ProjectItemServices& BookItemServices() {
    // A function-local static built once and shared by every BookItem.
    static const ProjectItemServices services{&NewUUID, &Now};
    return services;
}

// The base is constructed with the services before LoadFromXML fills the book map.
BookItem::BookItem(const TiXmlElement* element) : ProjectItem(element, BookItemServices()) { LoadFromXML(element); }

void BookItem::SetInitialValues() {
    static const std::pair<const char*, const char*> initial[] = {
        {"version", kCurrentVersion},
        {"Title", ""},
        {"Author", ""},
        {"SizeCode", ""},
        {"CoverCode", ""},
        {"PaperCode", ""},
        {"PageCount", ""},
        {"INDDPagesFilePath", ""},
        {"INDDPagesChecksum", ""},
        {"PDFPagesChecksum", ""},
        {"PDFPagesFilePath", ""},
        {"INDDCoverFilePath", ""},
        {"INDDCoverChecksum", ""},
        {"PDFCoverChecksum", ""},
        {"PDFCoverFilePath", ""},
        {"TolvaBookID", ""},
        {"PagesLastUploadDate", ""},
        {"CoverLastUploadDate", ""},
        {"HasBeenOrdered", "false"},
        {"CreateAsBookType", "printed"},
        {"LogoPageType", "none"},
        {"AddISBN", "none"},
        {"INDDCoverCreateDate", ""},
        {"INDDPagesCreateDate", ""},
        {"UploadDates", ""},
    };
    // Keys are assigned, not cleared first, so on a reload every listed key returns to its default
    // while other keys from an earlier load stay.
    for (const auto& [k, v] : initial) fBookMap[k] = v;
}

void BookItem::LoadFromXML(const TiXmlElement* element) {
    // Both flags are reset on every load, so a reload of current data reports no need to resave.
    fNeedsResave = false;
    fValid = false;
    SetInitialValues();
    // If the base is not initialized, the map keeps only the defaults and fValid stays false.
    if (!IsInitialized()) return;
    if (!element) {
        // An item made without XML gets a fresh LKFID.
        Set("LKFID", PGXBookDataEnv::CreateUUIDString());
        Validate();
    } else {
        LoadBookDataElement(element);
    }
}

int BookItem::LoadBookDataElement(const TiXmlElement* element) {
    fValid = false;
    std::string version;
    // A null element or a missing <BookData> child leaves the defaults in place and migrates with
    // an empty version.
    if (const TiXmlElement* data = element ? element->FirstChildElement("BookData") : nullptr) {
        for (const TiXmlElement* e = data->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* text = e->GetText();
            if (e->ValueStr() == "version") version = text ? text : "";
            // Every child is copied, including unknown keys. An empty element stores "", and a
            // repeated name keeps the last value.
            fBookMap[e->ValueStr()] = text ? text : "";
        }
    }
    // The version read from the XML is passed, not the map's value, which still holds
    // kCurrentVersion when the XML has no version element.
    MigrateBookData(version);
    fValid = IsInitialized();
    return 0;
}

int BookItem::SaveToXML(TiXmlDocument& doc) const {
    if (int r = ProjectItem::SaveToXML(doc); r != 0) return r;
    // This takes the document's first element to be the item element the base just wrote; with no
    // element there, 1 is returned.
    TiXmlElement* item = doc.FirstChildElement();
    if (!item) return 1;
    auto* data = new TiXmlElement("BookData");
    // LinkEndChild hands ownership of the new element to the document.
    item->LinkEndChild(data);
    WriteProjectMap(fBookMap, *data);
    return 0;
}

bool BookItem::Validate() {
    fValid = IsInitialized();
    return fValid;
}

// A missing key gives "" without adding it to the map.
std::string BookItem::Peek(const std::string& key) const {
    auto it = fBookMap.find(key);
    return it == fBookMap.end() ? std::string() : it->second;
}

std::string BookItem::GetAddISBN() {
    if (fBookMap.find("AddISBN") == fBookMap.end()) Set("AddISBN", "none");
    return Get("AddISBN");
}

int BookItem::GetOrderQuantity() {
    const std::string v = Peek("OrderQuantity");
    // A missing or empty quantity is stored as 1 and returned as 1.
    if (v.empty()) {
        SetOrderQuantity(1);
        return 1;
    }
    // Text that is not a number parses as 0. Larger values are clamped to ±0x7FFFFFFF:
    // "9999999999" gives 0x7FFFFFFF.
    const long n = std::strtol(v.c_str(), nullptr, 10);
    if (n > 0x7FFFFFFFL) return 0x7FFFFFFF;
    if (n < -0x7FFFFFFFL) return -0x7FFFFFFF;
    return static_cast<int>(n);
}

// Any value below 1, such as 0 or -5, is stored as 1.
void BookItem::SetOrderQuantity(int n) { Set("OrderQuantity", std::to_string(n < 1 ? 1 : n)); }

std::string BookItem::GetTolvaBookIDComponent(int index) {
    const std::string id = Get("TolvaBookID");
    if (id.empty()) return {};
    const size_t tab = id.find('\t');
    // Only the text before the first tab is split; without a tab there are no components.
    if (tab == std::string::npos) return {};
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        // Parts are split on '\x07'. Example: "a\x07b\x07c\x07d\tx" gives a, b, c, d.
        const size_t bel = id.find('\x07', start);
        if (bel == std::string::npos || bel > tab) {
            parts.push_back(id.substr(start, tab - start));
            break;
        }
        parts.push_back(id.substr(start, bel - start));
        start = bel + 1;
    }
    // Exactly four parts are required; three or five parts, or an index outside 0 to 3, give "".
    if (parts.size() != 4 || index < 0 || index > 3) return {};
    return parts[static_cast<size_t>(index)];
}

// --- Migration ----------------------------------------------------------------------------

void BookItem::MigrateBookData(const std::string& version) {
    std::string v = version;
    // A version that is none of "1" to "7" passes every step below unchanged.
    if (v >= kCurrentVersion) return;

    if (v == "1") {
        InterfacePtr<IPGXBookData> bookData(PGXBookDataEnv::QuerySessionBookData());
        // Without session book data the migration stops at version 1, and none of the later steps
        // run.
        if (!bookData) return;
        if (!Peek("SizeCode").empty()) SetSizeCode(bookData->ConvertLegacySizeCode(Get("SizeCode")));
        if (!Peek("CoverCode").empty()) SetCoverCode(bookData->ConvertLegacyCoverCode(Get("CoverCode")));
        if (!Peek("PaperCode").empty()) SetPaperCode(bookData->ConvertLegacyPaperCode(Get("PaperCode")));
        v = "2";
        SetVersion(v);
        fNeedsResave = true;
    }
    if (v == "2") {
        // Only an explicit "true" meant the user's own ISBN; anything else (the key absent
        // included) stays without one.
        SetAddISBN(Peek("AddISBN") == "true" ? "own" : "none");
        v = "3";
        SetVersion(v);
        fNeedsResave = true;
    }
    if (v == "3") {
        // Each book moved past version 3 gets a fresh LKFID, and its creation date is rewritten in
        // ISO 8601 form.
        SetLKFID(PGXBookDataEnv::CreateUUIDString());
        SetINDDCoverCreateDate("");
        SetINDDPagesCreateDate("");
        SetUploadDates("");
        SetCreationDate(PGXBookDataEnv::GetISO8601StrFromDateStr(GetCreationDate()));
        v = "4";
        SetVersion(v);
        fNeedsResave = true;
    }
    if (v == "4") {
        if (Contains(Lower(Get("PaperCode")), "layflat")) {
            const std::string size = Get("SizeCode");
            // The prefix check keeps a repeated migration from adding "flat%" twice.
            if (size.rfind("flat%", 0) != 0) SetSizeCode("flat%" + size);
        }
        v = "5";
        SetVersion(v);
        fNeedsResave = true;
    }
    if (v == "5") {
        // Any size code without "ebook", in any case, forces the book type to "printed".
        if (!Contains(Lower(Get("SizeCode")), "ebook")) SetCreateAsBookType("printed");
        v = "6";
        SetVersion(v);
        fNeedsResave = true;
    }
    if (v == "6") {
        const std::string paper = Lower(Get("PaperCode"));
        if (Contains(paper, "economy_trade_bw_matte_paper") || Contains(paper, "economy_trade_bw_cream_matte_paper"))
            SetPaperCode("standard_trade_bw_matte_paper");
        v = "7";
        SetVersion(v);
        fNeedsResave = true;
    }
    if (v == "7") {
        if (Contains(Lower(Get("PaperCode")), "magazine_paper")) SetPaperCode("velvet_paper");
        v = "8";
        SetVersion(v);
        fNeedsResave = true;
    }
}
