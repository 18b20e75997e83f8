// Small helpers the service client's operations share.
#pragma once

#include <curl/curl.h>

#include <string>

namespace pgxservice {

// libcurl's TLS failures.
inline bool IsTLSError(CURLcode code) {
    switch (static_cast<int>(code)) {
        case 35: case 53: case 54: case 58: case 59: case 60: case 64:
        case 66: case 77: case 80: case 82: case 83: case 90: case 91:
            return true;
        default:
            return false;
    }
}

inline std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

inline const char* kPlace = "";

}  // namespace pgxservice
