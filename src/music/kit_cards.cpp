// Detection of the seven card kinds. Each card answers when the audio output opens, and
// reports the resources it would be jumpered to: the ones asked for where the card has
// them, its factory settings otherwise.
#include <string>
#include <vector>

#include "music/kit.h"
#include "platform/audio/audio.h"
#include "platform/speaker.h"

namespace {

struct CardResources {
  std::vector<uint16_t> ports;
  std::vector<uint16_t> irqs;
  std::vector<uint16_t> dmas;
};

// Indexed by kind - 1; the first entry of each list is the factory setting.
const CardResources kCards[7] = {
    // Sound Blaster and Sound Blaster 2.0
    {{0x220, 0x210, 0x230, 0x240, 0x250, 0x260}, {7, 2, 3, 5}, {1, 0, 3}},
    // Sound Blaster Pro
    {{0x220, 0x240}, {7, 2, 5, 10}, {1, 0, 3}},
    // Sound Blaster 16 ASP
    {{0x220, 0x240, 0x260, 0x280}, {5, 2, 7, 10}, {1, 0, 3, 5, 6, 7}},
    // Gravis UltraSound
    {{0x240, 0x210, 0x220, 0x230, 0x250, 0x260}, {11, 2, 3, 5, 7, 12}, {1, 3, 5, 6, 7}},
    // Pro Audio Spectrum
    {{0x388, 0x384, 0x38C, 0x288}, {10, 2, 3, 5, 7, 11, 12}, {5, 0, 1, 3, 6, 7}},
    // Windows Sound System
    {{0x530, 0x604, 0xE80, 0xF40}, {10, 7, 9, 11}, {1, 0, 3}},
    // Aria
    {{0x290, 0x280, 0x2A0, 0x2B0}, {10, 11, 12}, {5, 6, 7}},
};

uint16_t Pick(const std::vector<uint16_t>& list, uint16_t wanted) {
  for (uint16_t value : list)
    if (value == wanted) return wanted;
  return list.front();
}

}  // namespace

bool DetectCard(uint16_t kind, uint16_t& port, uint16_t& irq, uint16_t& dma) {
  if (kind < 1 || kind > 7) return false;
  std::string error;
  if (!AudioIsOpen() && !AudioOpen(kSpeakerRate_hz, &error)) return false;
  const CardResources& card = kCards[kind - 1];
  port = Pick(card.ports, port);
  irq = Pick(card.irqs, irq);
  dma = Pick(card.dmas, dma);
  return true;
}
