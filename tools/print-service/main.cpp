// print-service: the local HTTPS stand-in of the print service.
//
//   print-service [--port N] [--port-file PATH] [--folder DIR] [--config FILE.json]
//
// Serves on 127.0.0.1 (port N, or a free one), prints the port as the first line of its
// standard output (and into PATH when given), and runs until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "PrintService.h"

int main(int argc, char** argv) {
    printservice::Options options = printservice::Options::Defaults();
    std::string portFile, configFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--port") {
            options.port = std::atoi(next().c_str());
        } else if (a == "--port-file") {
            portFile = next();
        } else if (a == "--folder") {
            options.folder = next();
        } else if (a == "--config") {
            configFile = next();
        } else {
            std::cerr << "usage: print-service [--port N] [--port-file PATH] [--folder DIR] [--config FILE]\n";
            return 2;
        }
    }

    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);  // the server threads inherit the mask

    printservice::PrintService service(options);
    if (!configFile.empty()) {
        std::ifstream in(configFile, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!service.ApplyConfigJSON(text)) {
            std::cerr << "print-service: cannot use the config file " << configFile << "\n";
            return 2;
        }
    }
    if (!service.Start()) {
        std::cerr << "print-service: cannot serve on 127.0.0.1 (certificate, key or port)\n";
        return 1;
    }
    std::cout << service.Port() << std::endl;
    if (!portFile.empty()) {
        const std::string tmp = portFile + ".tmp";
        {
            std::ofstream out(tmp, std::ios::trunc);
            out << service.Port() << "\n";
        }
        std::rename(tmp.c_str(), portFile.c_str());
    }
    int sig = 0;
    sigwait(&sigs, &sig);
    service.Stop();
    if (!portFile.empty()) std::remove(portFile.c_str());
    return 0;
}
