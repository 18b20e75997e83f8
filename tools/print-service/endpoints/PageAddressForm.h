// How a final processing status reply of the stand-in carries the page's address: as a text
// (the service's own form), left out, or as a number. The other forms let tests see that a
// client goes by the status alone.
#pragma once

namespace printservice {

enum class PageAddressForm { kText, kOmitted, kNumber };

}  // namespace printservice
