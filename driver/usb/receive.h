// The bulk-read path, the dispatch of received messages and the interrupt
// pipe that wakes the reads after the bridge has retired them.
#pragma once

#include "driver/usb/device.h"

kern::NTSTATUS USBStartReads(USBDevice* device);
void USBReadComplete(USBDevice* device, USBMessage* message);
void USBProcessReceived(USBDevice* device);
// True when the message was kept (as an answer, or by the upper edge).
bool USBDispatchMessage(USBDevice* device, USBMessage* message);

kern::NTSTATUS USBStartInterruptRead(USBDevice* device);
void USBInterruptComplete(USBDevice* device, USBMessage* message);

// Pipe resets requested by the completions, run by the passive worker.
void USBResetBulkIn(USBDevice* device);
void USBResetBulkOut(USBDevice* device);
void USBResetInterrupt(USBDevice* device);
