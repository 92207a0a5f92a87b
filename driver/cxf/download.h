// The adapter's firmware download: reads the adapter's production data,
// identities and ranges, checks the production data and the image's fit,
// plugs the adapter's own values into a copy of the image and sends it in
// chunks. One download runs at a time in the whole driver; the caller waits
// at passive level for its turn.
#pragma once

#include <cstdint>

#include "adapter/shared/ltv.h"
#include "driver/cxf/firmware_image.h"
#include "driver/cxf/ifb.h"

// priActorRanges: the driver's record 0x0828 as the caller read it. Results:
// 0, 5 no adapter, 138, 139, 145, 146, 147 (CXF_ERR_DL_...).
uint16_t CXFDownload(IFB& ifb, const LTV& priActorRanges, const DownloadImage& image);

// The byte-wise range match of the download: of the actor's words the low
// byte when its role word is 1, else the high byte; of the supplier's the
// high byte when its bottom word's low byte is 0, else the low byte. True
// when a triple has the supplier's variant and overlaps its range.
bool downloadRangesMatch(const LTV& actor, const LTV& supplier);
