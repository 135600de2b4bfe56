// How much of a frame the loopback mix costs: headless races mix every sound in step
// with game time, so this is what sound adds to a batch race.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace {

// Each call builds its own engine, so no voice from one measurement sounds in the next. The result
// is wall time averaged over the timed frames; stopping the capture and deleting its file come
// after the clock is read and are not counted.
double MillisecondsPerFrame(int voices, bool capture) {
  engine::Engine engine(1);
  auto capturePath = std::filesystem::temp_directory_path() / "moltarra-bench-capture.wav";
  if (capture) engine::AudioSystem::Current().StartCapture(capturePath);
  engine::CreateObject("Camera")->AddComponent<engine::AudioListener>();
  engine::AudioClip clip = engine::AudioClip::Load("engine");
  for (int i = 0; i < voices; ++i) {
    auto* object = engine::CreateObject("Bike");
    // The bikes stand in rows of eight, 3 apart across and 5 apart in depth: voice 9 lands at x 3,
    // z 7.
    object->node().SetPosition({static_cast<float>(i % 8) * 3.0f, 0.0f, static_cast<float>(i / 8) * 5.0f + 2.0f});
    auto* source = object->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->loop = true;
    source->positional = 1;
    source->minDistance = 5;
    source->pitch = 1.0f + 0.03f * static_cast<float>(i);
    source->Play();
  }
  const int frames = 600;  // ten seconds of game time
  // Thirty untimed frames, half a second of game time, keep first-frame work out of the average.
  for (int i = 0; i < 30; ++i) engine.Tick(1.0f / 60);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) engine.Tick(1.0f / 60);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (capture) {
    engine::AudioSystem::Current().StopCapture();
    std::filesystem::remove(capturePath);
  }
  return ms / frames;
}

}  // namespace

int main() {
  std::printf("loopback mix at %d Hz, 1/60 s frames\n", engine::AudioSystem::kSampleRate);
  std::printf("%8s %10s %14s %16s\n", "voices", "capture", "ms per frame", "x real time");
  for (bool capture : {false, true}) {
    for (int voices : {0, 8, 24, 64}) {
      double ms = MillisecondsPerFrame(voices, capture);
      // The last column divides a frame's length by its cost: 0.5 ms for a 16.67 ms frame prints
      // as 33.
      std::printf("%8d %10s %14.4f %16.0f\n", voices, capture ? "yes" : "no", ms, (1000.0 / 60) / ms);
    }
  }
  return 0;
}
