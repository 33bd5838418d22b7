// The cloud-save reader over arbitrary bytes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "frontend/cloudsave/cloud_save_message.h"
#include "record_checks.h"

// Input that CloudSaveMessage cannot read returns without a check; a record it does read must
// survive writing and rereading.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_checks::checkRecord<CloudSaveMessage>(std::span<const uint8_t>(data, size));
    return 0;
}
