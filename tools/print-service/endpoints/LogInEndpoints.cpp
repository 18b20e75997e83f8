// The log-in: POST /api/v1_1/logins?api_key=..&sig=.. with the form body
// "username=..&password=..". XML replies; the Date header carries the service clock, so a
// client whose clock is off can measure the difference. A signature outside the service's
// window gets a reply with neither a session nor an error, as the service does.
#include <httplib.h>

#include <string>

#include "../PrintService.h"
#include "endpoints/BookService.h"
#include "Endpoints.h"

namespace printservice {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// application/x-www-form-urlencoded value: "+" is a blank, "%XX" a byte.
std::string FormDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string FormField(const std::string& body, const std::string& key) {
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == key) return FormDecode(pair.substr(eq + 1));
        pos = end + 1;
    }
    return {};
}

std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

Reply Xml(int status, const std::string& body, int64_t now) {
    return Reply{status, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body, "application/xml",
                 {{"Date", bookservice::HttpDate(now)}}};
}

}  // namespace

void RegisterLogInEndpoints(PrintService& service) {
    service.Add("POST", "/api/v1_1/logins", "login", [](const Call& c) {
        const BookServiceSettings s = GetBookServiceSettings(c.service);
        const int64_t now = bookservice::Now(c);
        if (bookservice::Query(c.req, "api_key") != s.apiKey) {
            return Xml(401, "<errors><error code=\"api_key.invalid\"><message>Unknown API key.</message></error></errors>\n",
                       now);
        }
        if (!bookservice::SignatureValid(c, bookservice::Query(c.req, "sig"), s.signatureWindow, s.signatureWindow)) {
            // The request's time is too far from the service's: neither a session nor an error.
            return Xml(200, "<api_session></api_session>\n", now);
        }
        const std::string user = FormField(c.req.body, "username");
        const std::string password = FormField(c.req.body, "password");
        if (user != s.userName || password != s.password) {
            std::string e = "<errors><error code=\"login.invalid\">";
            if (!s.refusalMessage.empty()) e += "<message>" + XmlEscape(s.refusalMessage) + "</message>";
            return Xml(200, e + "</error></errors>\n", now);
        }
        auto& state = BookService(c.service);
        std::string session;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            session = "sess-" + bookservice::MD5Hex(user + std::to_string(++state.nextID) + std::to_string(now));
            state.sessions.insert(session);
        }
        return Xml(200, "<api_session><id>" + session + "</id></api_session>\n", now);
    });
}

}  // namespace printservice
