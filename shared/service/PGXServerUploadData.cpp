/*
 * Parses the service's start-upload JSON reply into two upload plans, one under "guts" and one
 * under "cover", and gives each plan's part URLs and ETags by zero-based index. The constructor
 * parses the reply once, keeps the root and calls LoadAllUploadInfo. LoadAllUploadInfo loads guts
 * and then cover through LoadUploadPartsURLs, and marks the object valid only when both loads
 * succeed. Each load first resets its plan and then fills fields as it checks them, so a load that
 * fails part-way keeps the fields it reached. The URL checks require https with a host, and no
 * space or control characters.
 */
#include "shared/service/PGXServerUploadData.h"

#include <strings.h>

#include <set>

namespace {

bool HasScheme(const std::string& url, const char* scheme) {
    const size_t n = std::char_traits<char>::length(scheme);
    if (url.size() <= n || strncasecmp(url.c_str(), scheme, n) != 0) return false;
    const char c = url[n];
    return c != '/' && c != '?' && c != '#' && c > ' ';
}

}  // namespace

bool PGXIsSecureURL(const std::string& url) {
    for (unsigned char c : url) {
        if (c <= ' ' || c == 0x7F) return false;
    }
    return HasScheme(url, "https://");
}

bool PGXIsBrowserURL(const std::string& url) {
    for (unsigned char c : url) {
        if (c <= ' ' || c == 0x7F) return false;
    }
    return HasScheme(url, "https://") || HasScheme(url, "http://");
}

// Out-of-range indexes fall back to an empty string instead of throwing, as the header promises.
std::string PGXFileUploadInfo::GetPartUploadURL(uint64_t index) const {
    return index < fParts.size() ? fParts[index].uploadURL : std::string();
}

std::string PGXFileUploadInfo::GetPartETag(uint64_t index) const {
    return index < fParts.size() ? fParts[index].eTag : std::string();
}

void PGXFileUploadInfo::SetPartETag(uint64_t index, const std::string& eTag) {
    if (index < fParts.size()) fParts[index].eTag = eTag;
}

// json_loadb takes an explicit length, so the reply needs no terminating NUL. When parsing fails
// or the root is not an object, fValid stays false and both plans stay empty.
PGXServerUploadData::PGXServerUploadData(const std::string& reply, Logger log) : fLog(std::move(log)) {
    json_error_t err{};
    json_t* root = json_loadb(reply.data(), reply.size(), 0, &err);
    if (root && json_is_object(root)) {
        fReply.reset(root);
        LoadAllUploadInfo();
        return;
    }
    json_decref(root);
    // Parsing succeeded but the root was not an object, so jansson left no error text; this
    // supplies one for the log line below.
    if (root) std::snprintf(err.text, sizeof err.text, "%s", "the root is not an object");
    Log("PGXServerUploadData received invalid JSON string in constructor.");
    Log("JSON string:");
    Log(reply);
    Log(std::string("Error Info:  Descr: '") + err.text + "'   Line: " + std::to_string(err.line));
}

// fValid is cleared first so a repeated call that fails cannot leave an earlier true. When guts
// fails, cover is not loaded and keeps whatever it held.
void PGXServerUploadData::LoadAllUploadInfo() {
    fValid = false;
    if (LoadUploadPartsURLs("guts") != 0) return;
    if (LoadUploadPartsURLs("cover") != 0) return;
    fValid = true;
}

int32_t PGXServerUploadData::LoadUploadPartsURLs(const std::string& kind) {
    // Any kind other than "guts" fills the cover plan.
    PGXFileUploadInfo& info = kind == "guts" ? fGuts : fCover;
    // Reset so that parts or ids from an earlier load never mix with this one.
    info = PGXFileUploadInfo{};
    const std::string head = "ERROR: Upload " + kind + " JSON, ";
    auto missing = [&](const std::string& key) {
        Log(head + "'" + key + "' object missing.");
        return 1;
    };
    // No kept reply, for example after a failed parse, means failure without a log line.
    if (!fReply) return 1;
    json_t* files = json_object_get(fReply.get(), "files");
    if (!json_is_object(files)) return missing("files");
    json_t* file = json_object_get(files, kind.c_str());
    if (!json_is_object(file)) return missing(kind);
    json_t* uploadInfo = json_object_get(file, "upload_info");
    if (!json_is_object(uploadInfo)) return missing("upload_info");
    json_t* finish = json_object_get(uploadInfo, "finish_file_url");
    if (!json_is_string(finish)) return missing("finish_file_url");
    info.fFinishURL = json_string_value(finish);
    json_t* fileID = json_object_get(uploadInfo, "file_id");
    if (!json_is_string(fileID)) return missing("file_id");
    info.fFileID = json_string_value(fileID);
    json_t* multipart = json_object_get(uploadInfo, "multipart_upload");
    if (!json_is_object(multipart)) return missing("multipart_upload");
    json_t* uploadID = json_object_get(multipart, "upload_id");
    if (!json_is_string(uploadID)) return missing("upload_id");
    info.fUploadID = json_string_value(uploadID);
    json_t* parts = json_object_get(multipart, "parts");
    if (!json_is_array(parts)) return missing("parts");
    const size_t count = json_array_size(parts);
    if (count == 0) {
        Log(head + "'parts' array contains zero items.");
        return 1;
    }
    // The finish URL takes the session id and the signature: it must go over TLS.
    if (!PGXIsSecureURL(info.fFinishURL)) {
        Log(head + "'finish_file_url' is not an https URL.");
        return 1;
    }
    // Slots are filled by part_number rather than by array order. Because the loop needs count
    // distinct numbers in 1..count, every slot gets a URL.
    info.fParts.resize(count);
    std::set<json_int_t> seen;
    for (size_t i = 0; i < count; ++i) {
        const std::string at = " at index [" + std::to_string(i) + "].";
        json_t* item = json_array_get(parts, i);
        if (!json_is_object(item)) {
            // The substr drops the trailing '.' of at, so the sentence can go on.
            Log(head + "'parts' array json object" + at.substr(0, at.size() - 1) + " could not be found.");
            return 1;
        }
        json_t* number = json_object_get(item, "part_number");
        if (!json_is_integer(number)) {
            Log(head + "'parts_number' item not found in 'parts' array json object" + at);
            return 1;
        }
        const json_int_t n = json_integer_value(number);
        // A part number that addresses no entry, or one given twice, would leave a part
        // without its URL: the plan is refused before anything is sent.
        if (n < 1 || static_cast<uint64_t>(n) > count) {
            Log(head + "'part_number' " + std::to_string(n) + " out of range in 'parts' array json object" + at);
            return 1;
        }
        if (!seen.insert(n).second) {
            Log(head + "'part_number' " + std::to_string(n) + " repeated in 'parts' array json object" + at);
            return 1;
        }
        json_t* url = json_object_get(item, "upload_url");
        if (!json_is_string(url)) {
            Log(head + "'upload_url' item not found in 'parts' array json object" + at);
            return 1;
        }
        const std::string u = json_string_value(url);
        if (!PGXIsSecureURL(u)) {
            Log(head + "'upload_url' is not an https URL in 'parts' array json object" + at);
            return 1;
        }
        // Example: parts [{part_number 2, A}, {part_number 1, B}] give fParts[0] = B and fParts[1]
        // = A.
        info.fParts[static_cast<size_t>(n - 1)].uploadURL = u;
    }
    return 0;
}
