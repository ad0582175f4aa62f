#pragma once
// The drawing shared by the receiver boxes (NDI, Spout): the received picture
// into the box's output at the render size, stretched and zoomed about the
// centre, or placed by scale and offset on black. The sender's aspect ratio is
// not kept.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>

class GpuMemoryClaim;
class RKbox;
class ofTexture;

// Parameter indices both receiver boxes create.
constexpr int32_t kReceiverScaleX = 0;
constexpr int32_t kReceiverScaleY = 1;
constexpr int32_t kReceiverOffsetX = 2;
constexpr int32_t kReceiverOffsetY = 3;
constexpr int32_t kReceiverStrech = 4;
constexpr int32_t kReceiverReciever = 5;

// The seven parameters: scalex, scaley, offsetx, offsety 0.5; strech on;
// reciever 0; "scale ratio" 1 in 0.1..4. Returns the index of "scale ratio".
int32_t addReceiverParameters(RKbox& box);

// Sender index for `reciever` over n senders: the integer part of reciever x n,
// not clamped (1 gives n, which no sender has).
int32_t receiverIndex(float reciever, int32_t senderCount);

// The received picture's texture at the sender's size (which the sender
// chooses), within the GPU-memory budget: kept when it already has that size,
// else allocated anew. False, with the texture released and the refusal logged
// once under `module`, when the budget refuses it.
bool allocateReceivedTexture(const RKbox& box, ofTexture& texture, GpuMemoryClaim& memory, int width, int height,
                             const std::string& module);

// Nothing while the box is off. `strech` on: the texture over W x H scaled by
// "scale ratio" about the centre, without clearing first. Off: opaque black,
// then the texture at scalex x W x z by scaley x H x z (z the ratio clamped to
// 0.1..4), offsets 0.5 centring it and 0 or 1 sliding it just out.
void renderReceivedPicture(RKbox& box, const ofTexture& texture, int32_t scaleRatioIndex);
