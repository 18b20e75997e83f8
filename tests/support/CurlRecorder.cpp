// libcurl's easy-handle calls, recorded on their way to libcurl (see CurlRecorder.h). The
// program's own calls bind to these definitions; each finds libcurl's with dlsym(RTLD_NEXT).
#include "support/CurlRecorder.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>
#include <mutex>

namespace testsupport::curlrecord {
namespace {

// The options a handle has gathered through curl_easy_setopt so far; curl_easy_perform copies them
// into a new Transfer each time it runs.
struct Handle {
    std::string url;
    std::map<CURLoption, long> longs;
    bool progressCallback = false;
};

// The one mutex guards handles, transfers and hook together, since a transfer may run on another
// thread than the test that reads them.
struct State {
    std::mutex mutex;
    std::map<CURL*, Handle> handles;
    std::vector<Transfer> transfers;
    std::function<void(bool)> hook;
};

State& Recorded() {
    static State* state = new State;  // outlives every static destructor that may still call libcurl
    return *state;
}

// RTLD_NEXT finds the next definition after this one in the lookup order, which is libcurl's;
// without it no call could be passed on, so the process aborts.
template <class Fn>
Fn Real(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) std::abort();
    return reinterpret_cast<Fn>(symbol);
}

using AnyFunction = void (*)();

}  // namespace

// Lists the non-zero limits in table order; for example TIMEOUT 30 and LOW_SPEED_TIME 60 give
// "CURLOPT_TIMEOUT=30, CURLOPT_LOW_SPEED_TIME=60", and an option set to 0 is left out like an
// unset one.
std::string Transfer::LimitsAfterConnecting() const {
    std::string found;
    const struct {
        CURLoption option;
        const char* name;
    } limits[] = {{CURLOPT_TIMEOUT, "CURLOPT_TIMEOUT"},
                  {CURLOPT_TIMEOUT_MS, "CURLOPT_TIMEOUT_MS"},
                  {CURLOPT_LOW_SPEED_LIMIT, "CURLOPT_LOW_SPEED_LIMIT"},
                  {CURLOPT_LOW_SPEED_TIME, "CURLOPT_LOW_SPEED_TIME"}};
    for (const auto& l : limits) {
        if (Long(l.option) != 0)
            found += std::string(found.empty() ? "" : ", ") + l.name + "=" + std::to_string(Long(l.option));
    }
    return found;
}

bool Transfer::KeepsAlive(long idleSeconds, long intervalSeconds) const {
    return Long(CURLOPT_TCP_KEEPALIVE) == 1 && Long(CURLOPT_TCP_KEEPIDLE) == idleSeconds &&
           Long(CURLOPT_TCP_KEEPINTVL) == intervalSeconds;
}

// A copy taken under the lock, so a test can read it while transfers still run.
std::vector<Transfer> Transfers() {
    State& s = Recorded();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.transfers;
}

// A plain substring match on the address; an empty part matches every transfer.
std::vector<Transfer> TransfersTo(const std::string& part) {
    std::vector<Transfer> out;
    for (const Transfer& t : Transfers()) {
        if (t.url.find(part) != std::string::npos) out.push_back(t);
    }
    return out;
}

// Only the finished list is emptied; each handle keeps its options, so a transfer after Clear
// still shows options set before it.
void Clear() {
    State& s = Recorded();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.transfers.clear();
}

void OnTransfer(std::function<void(bool starting)> hook) {
    State& s = Recorded();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hook = std::move(hook);
}

}  // namespace testsupport::curlrecord

using testsupport::curlrecord::AnyFunction;
using testsupport::curlrecord::Real;
using testsupport::curlrecord::Recorded;
using testsupport::curlrecord::State;

// The name in parentheses: curl.h also defines curl_easy_setopt as a macro.
extern "C" CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...) {
    using Fn = CURLcode (*)(CURL*, CURLoption, ...);
    static const Fn real = Real<Fn>("curl_easy_setopt");
    va_list args;
    va_start(args, option);
    CURLcode rc = CURLE_OK;
    State& s = Recorded();
    // libcurl numbers options in blocks by argument type (long, object pointer, function pointer,
    // curl_off_t, blob), so the block decides which type va_arg reads and passes on; reading
    // another type than the caller passed is undefined.
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long value = va_arg(args, long);
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.handles[curl].longs[option] = value;
        }
        rc = real(curl, option, value);
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        void* value = va_arg(args, void*);
        // Of the pointer options only the URL is kept; a null URL is stored as "".
        if (option == CURLOPT_URL) {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.handles[curl].url = value ? static_cast<const char*>(value) : "";
        }
        rc = real(curl, option, value);
    } else if (option < CURLOPTTYPE_OFF_T) {
        const AnyFunction value = va_arg(args, AnyFunction);
        if (option == CURLOPT_XFERINFOFUNCTION) {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.handles[curl].progressCallback = value != nullptr;
        }
        rc = real(curl, option, value);
    } else if (option < CURLOPTTYPE_BLOB) {
        const curl_off_t value = va_arg(args, curl_off_t);
        rc = real(curl, option, value);
    } else {
        void* value = va_arg(args, void*);
        rc = real(curl, option, value);
    }
    va_end(args);
    return rc;
}

extern "C" CURLcode curl_easy_perform(CURL* curl) {
    static const auto real = Real<CURLcode (*)(CURL*)>("curl_easy_perform");
    State& s = Recorded();
    std::function<void(bool)> hook;
    size_t index = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // operator[] makes an empty entry for a handle never given options, so such a transfer is
        // recorded with an empty URL and no options.
        const auto& h = s.handles[curl];
        testsupport::curlrecord::Transfer t;
        t.url = h.url;
        t.longs = h.longs;
        t.progressCallback = h.progressCallback;
        index = s.transfers.size();
        s.transfers.push_back(std::move(t));
        // The hook is copied so that the same function gets both the start and the end call, even
        // if OnTransfer replaces it meanwhile; it is called outside the lock so it may itself call
        // Transfers.
        hook = s.hook;
    }
    if (hook) hook(true);
    // libcurl runs without the lock held, so progress callbacks and other threads can read the
    // record meanwhile.
    const CURLcode rc = real(curl);
    if (hook) hook(false);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A Clear while the transfer ran leaves nothing to complete.
        if (index < s.transfers.size() && s.transfers[index].url == s.handles[curl].url)
            s.transfers[index].result = rc;
    }
    return rc;
}

// curl_easy_reset returns the handle to libcurl's defaults, so its recorded options go too;
// otherwise the next transfer would report stale ones.
extern "C" void curl_easy_reset(CURL* curl) {
    static const auto real = Real<void (*)(CURL*)>("curl_easy_reset");
    {
        State& s = Recorded();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.handles.erase(curl);
    }
    real(curl);
}

// A handle made later at the same address must not inherit this one's options.
extern "C" void curl_easy_cleanup(CURL* curl) {
    static const auto real = Real<void (*)(CURL*)>("curl_easy_cleanup");
    {
        State& s = Recorded();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.handles.erase(curl);
    }
    real(curl);
}
