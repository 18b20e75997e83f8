/*
 * Presents platform::AtomicFileWriter as a stdio FILE through fopencookie, so stdio writers such
 * as libjpeg fill the file aside. The constructor opens the stream only when the writer started
 * cleanly. Commit must close the stream before committing the writer.
 */
#include "ExportFile.h"

#include <sys/types.h>

#include <system_error>

namespace host {
namespace {

// Reporting 0 rather than a partial count makes stdio mark the stream in error, which the flush
// and close then report.
ssize_t WriteToWriter(void* writer, const char* data, size_t size) {
    // A short count marks the stream's error, which its flush and close then report.
    return static_cast<platform::AtomicFileWriter*>(writer)->Write({data, size}) ? static_cast<ssize_t>(size)
                                                                                 : 0;
}

}  // namespace

ExportFile::ExportFile(const std::filesystem::path& out) : fWriter(out) {
    if (fWriter.Failure() != platform::AtomicWriteFailure::None) return;
    cookie_io_functions_t io{};
    io.write = WriteToWriter;
    fStream = ::fopencookie(&fWriter, "wb", io);
}

ExportFile::~ExportFile() {
    if (fStream) std::fclose(fStream);
}

bool ExportFile::Commit() {
    if (!fStream) return false;
    // fclose flushes the buffered bytes into the writer, which is why it must come before
    // fWriter.Commit.
    const bool flushed = std::fclose(fStream) == 0;
    fStream = nullptr;
    return flushed && fWriter.Commit();
}

std::string ExportFile::Reason() const {
    if (fWriter.Failure() == platform::AtomicWriteFailure::None || fWriter.Error() == 0) return {};
    return ": " + std::system_category().message(fWriter.Error());
}

}  // namespace host
