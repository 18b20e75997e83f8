// A book project: the general project part and the book's own string map ("BookData"),
// read from and written to one "ProjectItem" element of "Projects.xml".
#pragma once

#include <string>

#include "shared/ProjectItem.h"

class BookItem : public ProjectItem {
public:
    // The current data version of a book record.
    static constexpr const char* kCurrentVersion = "8";

    explicit BookItem(const TiXmlElement* element = nullptr);

    void LoadFromXML(const TiXmlElement* element);
    int LoadBookDataElement(const TiXmlElement* element);
    int SaveToXML(TiXmlDocument& doc) const;
    bool Validate();
    bool IsValid() const { return fValid; }
    bool GetNeedsResave() const { return fNeedsResave; }
    // Brings a record of an older data version up to the current one.
    void MigrateBookData(const std::string& version);

    std::string GetTitle() { return Get("Title"); }
    std::string GetAuthor() { return Get("Author"); }
    std::string GetLKFID() { return Get("LKFID"); }
    std::string GetTolvaBookID() { return Get("TolvaBookID"); }
    std::string GetCoverCode() { return Get("CoverCode"); }
    std::string GetINDDCoverFilePath() { return Get("INDDCoverFilePath"); }
    std::string GetINDDPagesFilePath() { return Get("INDDPagesFilePath"); }
    std::string GetLogoPageType() { return Get("LogoPageType"); }
    std::string GetPageCount() { return Get("PageCount"); }
    std::string GetPaperCode() { return Get("PaperCode"); }
    std::string GetSizeCode() { return Get("SizeCode"); }
    std::string GetAddISBN();
    int GetOrderQuantity();
    void SetOrderQuantity(int n);

    void SetTitle(const std::string& v) { Set("Title", v); }
    void SetAuthor(const std::string& v) { Set("Author", v); }
    void SetLKFID(const std::string& v) { Set("LKFID", v); }
    void SetCoverCode(const std::string& v) { Set("CoverCode", v); }
    void SetCreateAsBookType(const std::string& v) { Set("CreateAsBookType", v); }
    void SetINDDCoverCreateDate(const std::string& v) { Set("INDDCoverCreateDate", v); }
    void SetINDDCoverFilePath(const std::string& v) { Set("INDDCoverFilePath", v); }
    void SetINDDPagesCreateDate(const std::string& v) { Set("INDDPagesCreateDate", v); }
    void SetINDDPagesFilePath(const std::string& v) { Set("INDDPagesFilePath", v); }
    void SetLogoPageType(const std::string& v) { Set("LogoPageType", v); }
    std::string GetPDFCoverFilePath() { return Get("PDFCoverFilePath"); }
    std::string GetPDFPagesFilePath() { return Get("PDFPagesFilePath"); }
    void SetPDFCoverFilePath(const std::string& v) { Set("PDFCoverFilePath", v); }
    void SetPDFPagesFilePath(const std::string& v) { Set("PDFPagesFilePath", v); }
    void SetPageCount(const std::string& v) { Set("PageCount", v); }
    void SetPaperCode(const std::string& v) { Set("PaperCode", v); }
    void SetSizeCode(const std::string& v) { Set("SizeCode", v); }
    void SetUploadDates(const std::string& v) { Set("UploadDates", v); }
    void SetVersion(const std::string& v) { Set("version", v); }
    void SetAddISBN(const std::string& v) { Set("AddISBN", v); }

    // One of the four 0x07-separated parts before the first TAB of "TolvaBookID".
    std::string GetTolvaBookIDComponent(int index);
    std::string GetProjectIDComponent() { return GetTolvaBookIDComponent(3); }

    const ProjectItemMap& GetBookMap() const { return fBookMap; }
    // Value of key without creating it (empty when missing).
    std::string Peek(const std::string& key) const;

private:
    std::string Get(const std::string& key) { return fBookMap[key]; }
    void Set(const std::string& key, const std::string& value) { fBookMap[key] = value; }
    void SetInitialValues();

    ProjectItemMap fBookMap;
    bool fValid = false;
    bool fNeedsResave = false;
};

// The services the book's records use (ids and times of the plug-in).
const ProjectItemServices& BookItemServices();
