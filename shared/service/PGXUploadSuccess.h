// What the upload-successful alert tells of an upload whose files the service holds.
#pragma once

enum class PGXUploadSuccess {
    // Its page opens in the web browser (the alert's first form; only the debug list shows it).
    kPageOpens,
    // Processed, but the browser did not open the page: the alert gives its address.
    kPageNotOpened,
    // Processed, without a page address to open: the alert says where in the account it is.
    kNoPageAddress,
    // Processing had not finished when the wait ended.
    kNotFinal,
};
