// What the upload benchmarks share: the file size to send, a file of that size, a quiet
// service environment, and the references' tools: the split into 5 MiB chunk files with a
// plain copy, chunk requests on one libcurl connection, the signed query of the service, and
// one `curl -T` of the whole file to the stand-in's /raw (the single-stream limit).
#pragma once

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "PrintService.h"
#include "shared/request/PGXRequestCore.h"
#include "shared/service/PGXServiceEnv.h"

namespace uploadbench {

using benchkit::Require;

// PGX_BENCH_UPLOAD_MIB, or the benchmark's own default.
inline uint64_t FileMiB(uint64_t defaultMiB) {
    const char* v = std::getenv("PGX_BENCH_UPLOAD_MIB");
    return v ? std::strtoull(v, nullptr, 10) : defaultMiB;
}

inline std::string SizeText(uint64_t mib) {
    return mib % 1024 == 0 ? std::to_string(mib / 1024) + " GiB" : std::to_string(mib) + " MiB";
}

// Writes head and then mib MiB of varied bytes (no two MiB alike); false when it cannot.
inline bool WriteBenchFile(const std::filesystem::path& path, const std::string& head, uint64_t mib) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
    out << head;
    for (uint64_t i = 0; i < mib; ++i) {
        block[0] = static_cast<char>(i);
        block[1] = static_cast<char>(i >> 8);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return static_cast<bool>(out);
}

// The environment's functions a benchmark run keeps quiet: no log, the stand-in's CA, no
// pauses (the status poll's are not what is measured), a browser that opens nothing.
inline void QuietServiceEnv(PGXServiceEnv& env) {
    env.log = [](const std::string&) {};
    env.caFile = [] { return printservice::Options::Defaults().caFile; };
    env.sleepMs = [](int64_t) {};
    env.openURL = [](const std::string&) { return true; };
}

inline std::string CaFile() {
    return printservice::Options::Defaults().caFile;
}

// The shown figure of a run of bytes: its seconds and throughput.
inline std::string Throughput(double seconds, uint64_t bytes) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " (%.0f MiB/s)", static_cast<double>(bytes) / 1048576.0 / seconds);
    return benchkit::SecondsText(seconds) + buf;
}

// "session_id=..&api_key=..&sig=..": what the service's signed requests carry.
inline std::string SignedQuery(const std::string& session) {
    PGXRequestContext ctx;
    ctx.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    const PGXServiceSecrets secrets = PGXServiceSecrets::Defaults();
    auto escape = [](const std::string& s) {
        char* e = curl_easy_escape(nullptr, s.c_str(), static_cast<int>(s.size()));
        std::string out = e ? e : "";
        curl_free(e);
        return out;
    };
    return "session_id=" + escape(session) + "&api_key=" + escape(secrets.apiKey) +
           "&sig=" + escape(PGXRequestCore::BuildRequestSignature(secrets.apiKey, secrets.signingValue, ctx));
}

// Cuts source into 5 MiB chunk files "part<i>" in folder with a plain read and write of each
// chunk (the standard tools' way); the chunk files in order.
inline std::vector<std::filesystem::path> SplitPlain(const std::filesystem::path& source,
                                                     const std::filesystem::path& folder,
                                                     uint64_t chunkSize) {
    std::filesystem::create_directories(folder);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    Require(in >= 0, "the reference cannot open " + source.string());
    std::vector<char> buf(chunkSize);
    std::vector<std::filesystem::path> parts;
    for (;;) {
        size_t got = 0;
        while (got < buf.size()) {
            const ssize_t n = ::read(in, buf.data() + got, buf.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got == 0) break;
        parts.push_back(folder / ("part" + std::to_string(parts.size() + 1)));
        const int out = ::open(parts.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = out >= 0;
        for (size_t done = 0; ok && done < got;) {
            const ssize_t w = ::write(out, buf.data() + done, got - done);
            ok = w > 0;
            done += ok ? static_cast<size_t>(w) : 0;
        }
        if (out >= 0) ok = ::close(out) == 0 && ok;
        if (!ok) ::close(in);
        Require(ok, "the reference cannot write " + parts.back().string());
        if (got < buf.size()) break;
    }
    ::close(in);
    return parts;
}

// One libcurl handle for the reference's requests (one connection for all of them).
class Connection {
public:
    Connection() : fCurl(curl_easy_init()) { Require(fCurl != nullptr, "curl_easy_init failed"); }
    ~Connection() { curl_easy_cleanup(fCurl); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends the file's bytes with method ("PUT" or "POST") to url; the reply's ETag header
    // (with its quotes) in etag when asked. Any transfer or HTTP error ends the run.
    void Send(const std::string& method, const std::string& url, const std::filesystem::path& file,
              std::string* etag = nullptr) {
        FILE* f = std::fopen(file.c_str(), "rb");
        Require(f != nullptr, "the reference cannot read " + file.string());
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        curl_easy_reset(fCurl);
        curl_slist* headers = curl_slist_append(nullptr, "Expect:");
        headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
        curl_easy_setopt(fCurl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(fCurl, CURLOPT_CAINFO, CaFile().c_str());
        curl_easy_setopt(fCurl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(fCurl, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(fCurl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        curl_easy_setopt(fCurl, CURLOPT_READDATA, f);
        curl_easy_setopt(fCurl, CURLOPT_HTTPHEADER, headers);
        std::string reply;
        curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteStringCallback);
        curl_easy_setopt(fCurl, CURLOPT_WRITEDATA, &reply);
        const CURLcode rc = curl_easy_perform(fCurl);
        std::fclose(f);
        curl_slist_free_all(headers);
        long http = 0;
        curl_easy_getinfo(fCurl, CURLINFO_RESPONSE_CODE, &http);
        Require(rc == CURLE_OK && http == 200,
                "the reference's " + method + " of " + file.filename().string() + " failed (curl " +
                    std::to_string(rc) + ", HTTP " + std::to_string(http) + "): " + reply);
        if (etag) {
            curl_header* h = nullptr;
            Require(curl_easy_header(fCurl, "ETag", 0, CURLH_HEADER, -1, &h) == CURLHE_OK && h,
                    "the stand-in answered a part without an ETag");
            *etag = h->value;
        }
    }

    // POSTs body (of contentType) to url; the reply. Any transfer or HTTP error ends the run.
    std::string Post(const std::string& url, const std::string& body, const std::string& contentType) {
        curl_easy_reset(fCurl);
        curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
        curl_easy_setopt(fCurl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(fCurl, CURLOPT_CAINFO, CaFile().c_str());
        curl_easy_setopt(fCurl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(fCurl, CURLOPT_POSTFIELDS, body.c_str());
        std::string reply;
        curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteStringCallback);
        curl_easy_setopt(fCurl, CURLOPT_WRITEDATA, &reply);
        const CURLcode rc = curl_easy_perform(fCurl);
        curl_slist_free_all(headers);
        long http = 0;
        curl_easy_getinfo(fCurl, CURLINFO_RESPONSE_CODE, &http);
        Require(rc == CURLE_OK && http == 200, "the reference's finish failed (curl " + std::to_string(rc) +
                                                   ", HTTP " + std::to_string(http) + "): " + reply);
        return reply;
    }

private:
    CURL* fCurl;
};

// The single-stream limit: one `curl -T` of file to the stand-in's /raw/<name>; the stand-in
// stores it and answers the byte count it stored. Its seconds; anything short of the whole
// file stored with the file's hash ends the run.
inline double CurlWholeFile(const benchkit::SourceFile& file, const std::string& standInUrl,
                            const std::filesystem::path& standInFolder) {
    benchkit::EmptyFolder(standInFolder);
    benchkit::Stopwatch sw;
    const benchkit::ChildRun curl =
        benchkit::RunProgram({"curl", "-s", "-S", "-f", "--cacert", CaFile(), "-T", file.path.string(),
                              standInUrl + "/raw/bench.bin"});
    const double seconds = sw.Seconds();
    Require(curl.exited && curl.exitCode == 0, "curl -T failed (exit " + std::to_string(curl.exitCode) + ")");
    Require(curl.output == std::to_string(file.size) + "\n",
            "the stand-in did not store the whole file with curl -T");
    benchkit::RequireStoredCopy(standInFolder, file, "the curl -T upload");
    return seconds;
}

}  // namespace uploadbench
