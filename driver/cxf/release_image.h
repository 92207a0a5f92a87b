// The station and access-point images of the adapter's firmware release, as
// the download reads them.
#pragma once

#include <span>

#include "driver/cxf/firmware_image.h"
#include "firmware/images.h"

// The release's descriptor in the download's form; the release's data is
// only read. Lists are walked to their end markers, within sane bounds.
DownloadImage downloadImageOf(const fw::FirmwareImage& image,
                              std::span<const uint16_t> defaultRecords);

const DownloadImage& stationDownloadImage();
const DownloadImage& accessPointDownloadImage();
