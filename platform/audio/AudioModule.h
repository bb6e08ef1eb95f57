#pragma once
// Registers the audio module: AudioSource and AudioListener. Calling it again is harmless.
namespace sky {
class Registry;
void RegisterAudioModule(Registry& registry);
}  // namespace sky
