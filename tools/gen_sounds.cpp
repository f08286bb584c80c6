// gen_sounds -- synthesises the game's five sound effects into
// <run folder>/sounds/: move, drown, raise, clear and exit, as 16-bit mono PCM
// WAV files at 44100 Hz in the canonical 44-byte layout. Every sound starts
// and ends on a smooth fade so that it never clicks. Deterministic: the noise
// comes from a fixed-seed generator.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr double Pi = 3.14159265358979323846;

using TSound = std::vector<double>;

// A repeatable white-noise source in -1..1.
struct TNoise {
  uint32_t State = 0x1234567u;
  double Next() {
    State = State * 1664525u + 1013904223u;
    return static_cast<double>(State >> 8) / 8388608.0 - 1.0;
  }
};

// Smooth 0..1 ramp (raised cosine) over x in 0..1.
double Ramp(double X) {
  if (X <= 0) return 0;
  if (X >= 1) return 1;
  return 0.5 - 0.5 * std::cos(Pi * X);
}

// Fades the first AttackSeconds in and the last ReleaseSeconds out.
void Fade(TSound& S, double AttackSeconds, double ReleaseSeconds) {
  const double N = static_cast<double>(S.size());
  for (size_t i = 0; i < S.size(); i++) {
    const double T = i / static_cast<double>(Rate);
    const double Left = (N - 1 - i) / Rate;
    S[i] *= Ramp(T / AttackSeconds) * Ramp(Left / ReleaseSeconds);
  }
}

// Scales the sound so that its loudest sample reaches Peak (0..1).
void Normalize(TSound& S, double Peak) {
  double Max = 0;
  for (double V : S) Max = std::max(Max, std::fabs(V));
  if (Max > 0)
    for (double& V : S) V *= Peak / Max;
}

// A one-pole low-pass filter with a cut-off that may move: Cutoff(t) in Hz.
void LowPass(TSound& S, const std::function<double(double)>& Cutoff) {
  double Y = 0;
  for (size_t i = 0; i < S.size(); i++) {
    const double A = 1.0 - std::exp(-2.0 * Pi * Cutoff(i / double(Rate)) / Rate);
    Y += A * (S[i] - Y);
    S[i] = Y;
  }
}

// Adds a tone whose frequency (Hz) and level follow the functions of time t
// (seconds from Start), with the given harmonic levels, for Seconds.
void AddTone(TSound& S, double Start, double Seconds, const std::function<double(double)>& Freq,
             const std::function<double(double)>& Level, const std::vector<double>& Harmonics) {
  double Phase = 0;
  const size_t First = static_cast<size_t>(Start * Rate);
  const size_t Count = static_cast<size_t>(Seconds * Rate);
  if (S.size() < First + Count) S.resize(First + Count, 0.0);
  for (size_t i = 0; i < Count; i++) {
    const double T = i / double(Rate);
    double V = 0;
    for (size_t h = 0; h < Harmonics.size(); h++) V += Harmonics[h] * std::sin((h + 1) * Phase);
    S[First + i] += Level(T) * V;
    Phase += 2 * Pi * Freq(T) / Rate;
    if (Phase > 2 * Pi * 64) Phase -= 2 * Pi * 64;
  }
}

// A short soft hop: a round tone that bends up and settles, like a drop on
// a drum skin.
TSound Move() {
  TSound S;
  const double Length = 0.13;
  AddTone(S, 0, Length,
          [](double T) { return 330 + 260 * std::sin(Pi * std::min(T / 0.09, 1.0)) * 0.8 + 90 * T; },
          [](double T) { return std::exp(-T / 0.045); }, {1.0, 0.18, 0.05});
  LowPass(S, [](double) { return 2500.0; });
  Fade(S, 0.004, 0.03);
  Normalize(S, 0.45);
  return S;
}

// Sinking into the water: a falling tone with a bubbling flutter that slows
// as it goes down.
TSound Drown() {
  TSound S;
  const double Length = 0.5;
  AddTone(S, 0, Length, [](double T) { return 180 + 560 * std::exp(-T / 0.16); },
          [](double T) {
            const double Flutter = 0.65 + 0.35 * std::sin(2 * Pi * (18 - 14 * T) * T);
            return Flutter * std::exp(-T / 0.25);
          },
          {1.0, 0.3, 0.1});
  TNoise Noise;
  TSound Hiss(S.size());
  for (double& V : Hiss) V = Noise.Next() * 0.05;
  LowPass(Hiss, [](double T) { return 900 - 700 * std::min(T / 0.5, 1.0); });
  for (size_t i = 0; i < S.size(); i++) S[i] += Hiss[i] * std::exp(-(i / double(Rate)) / 0.2);
  LowPass(S, [](double T) { return 3000 - 2200 * std::min(T / 0.5, 1.0); });
  Fade(S, 0.006, 0.12);
  Normalize(S, 0.5);
  return S;
}

// Ground rising: a warm tone that climbs a fifth and a half with a slow swell.
TSound Raise() {
  TSound S;
  const double Length = 0.6;
  AddTone(S, 0, Length, [](double T) { return 196 * std::pow(2.0, 1.6 * Ramp(T / 0.5)); },
          [](double T) { return 0.55 + 0.45 * Ramp(T / 0.25); }, {1.0, 0.5, 0.25, 0.12, 0.06});
  AddTone(S, 0, Length, [](double T) { return 196.8 * std::pow(2.0, 1.6 * Ramp(T / 0.5)); },
          [](double) { return 0.5; }, {1.0, 0.3});
  LowPass(S, [](double T) { return 900 + 2400 * Ramp(T / 0.5); });
  Fade(S, 0.02, 0.18);
  Normalize(S, 0.5);
  return S;
}

// A band-pass filter (state-variable) whose centre Centre(t) in Hz may move.
void BandPass(TSound& S, const std::function<double(double)>& Centre, double Q) {
  double Low = 0, Band = 0;
  for (size_t i = 0; i < S.size(); i++) {
    const double F = 2 * std::sin(Pi * std::min(Centre(i / double(Rate)), Rate / 6.0) / Rate);
    const double High = S[i] - Low - Band / Q;
    Band += F * High;
    Low += F * Band;
    S[i] = Band;
  }
}

// A bright sweep: airy noise whose colour opens upwards under a glittering
// run of high partials.
TSound Clear() {
  TSound S;
  const double Length = 0.45;
  TNoise Noise;
  S.assign(static_cast<size_t>(Length * Rate), 0.0);
  for (double& V : S) V = Noise.Next();
  BandPass(S, [](double T) { return 700 * std::pow(2.0, 3.2 * Ramp(T / 0.38)); }, 4.0);
  for (size_t i = 0; i < S.size(); i++) {
    const double T = i / double(Rate);
    S[i] *= 0.25 * Ramp(T / 0.05) * Ramp((Length - T) / 0.2);
  }
  // The first partial sounds at once: a menu command is heard when it is given.
  const double Notes[] = {1318.5, 1568.0, 1975.5, 2637.0};
  for (int n = 0; n < 4; n++)
    AddTone(S, 0.005 + 0.06 * n, 0.3, [&](double) { return Notes[n]; },
            [](double T) { return 0.2 * Ramp(T / 0.006) * std::exp(-T / 0.07); }, {1.0, 0.15});
  LowPass(S, [](double) { return 9000.0; });
  LowPass(S, [](double) { return 9000.0; });
  Fade(S, 0.01, 0.08);
  Normalize(S, 0.45);
  return S;
}

// A short victory chime: a rising major arpeggio of soft bells that ring
// together into a chord.
TSound Exit() {
  TSound S;
  const double Notes[] = {523.25, 659.25, 783.99, 1046.5};
  for (int n = 0; n < 4; n++) {
    const double Ring = n == 3 ? 0.5 : 0.35;
    AddTone(S, 0.11 * n, 1.3 - 0.11 * n, [&](double) { return Notes[n]; },
            [Ring](double T) { return Ramp(T / 0.004) * std::exp(-T / Ring); },
            {1.0, 0.25, 0.0, 0.08});
    // A slightly detuned, quicker partial gives the bell its shimmer.
    AddTone(S, 0.11 * n, 1.3 - 0.11 * n, [&](double) { return Notes[n] * 2.76; },
            [](double T) { return 0.12 * Ramp(T / 0.003) * std::exp(-T / 0.09); }, {1.0});
  }
  LowPass(S, [](double) { return 6000.0; });
  Fade(S, 0.003, 0.25);
  Normalize(S, 0.55);
  return S;
}

void PutU16(std::string& Out, uint32_t V) {
  Out.push_back(static_cast<char>(V & 0xFF));
  Out.push_back(static_cast<char>((V >> 8) & 0xFF));
}
void PutU32(std::string& Out, uint32_t V) {
  PutU16(Out, V & 0xFFFF);
  PutU16(Out, V >> 16);
}

// Writes S as 16-bit mono PCM in the canonical 44-byte layout.
bool WriteWave(const std::filesystem::path& Path, const TSound& S) {
  const uint32_t DataSize = static_cast<uint32_t>(S.size() * 2);
  std::string Out = "RIFF";
  PutU32(Out, 36 + DataSize);
  Out += "WAVEfmt ";
  PutU32(Out, 16);
  PutU16(Out, 1);         // PCM
  PutU16(Out, 1);         // mono
  PutU32(Out, Rate);
  PutU32(Out, Rate * 2);  // bytes per second
  PutU16(Out, 2);         // block align
  PutU16(Out, 16);        // bits per sample
  Out += "data";
  PutU32(Out, DataSize);
  for (double V : S) {
    const long Q = std::lround(std::clamp(V, -1.0, 1.0) * 32767.0);
    PutU16(Out, static_cast<uint32_t>(static_cast<int16_t>(Q)) & 0xFFFF);
  }
  std::FILE* File = std::fopen(Path.string().c_str(), "wb");
  if (!File) return false;
  const bool Ok = std::fwrite(Out.data(), 1, Out.size(), File) == Out.size();
  return std::fclose(File) == 0 && Ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_sounds <run folder>\n");
    return 2;
  }
  const std::filesystem::path Folder = std::filesystem::path(argv[1]) / "sounds";
  std::filesystem::create_directories(Folder);
  const struct {
    const char* Name;
    TSound (*Make)();
  } Sounds[] = {{"move", Move}, {"drown", Drown}, {"raise", Raise}, {"clear", Clear}, {"exit", Exit}};
  for (const auto& Sound : Sounds) {
    if (!WriteWave(Folder / (std::string(Sound.Name) + ".wav"), Sound.Make())) {
      std::fprintf(stderr, "gen_sounds: cannot write %s.wav\n", Sound.Name);
      return 1;
    }
  }
  return 0;
}
