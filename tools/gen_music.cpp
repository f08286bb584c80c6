// gen_music -- composes and writes <run folder>/sounds/music.xm, the game's
// background tune: a calm piece in A minor on ten channels (bass, a
// three-voice pad, a music-box arpeggio, a soft lead with its echo, kick,
// snare and hi-hat), every instrument synthesised here. Eight patterns of
// four bars at 100 beats a minute, 77 seconds; the song loops back to its
// second pattern. Deterministic: the noise comes from a fixed-seed generator.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int SynthRate = 44100;   // the rate the samples are made at
constexpr double MiddleC = 261.6255653;
constexpr int Channels = 10;
constexpr int Rows = 64;           // four bars of sixteen rows
constexpr int KeyOff = 97;

// ------------------------------------------------------------ instruments

struct TEnvelopePoint {
  uint16_t Tick, Value;  // ticks from the note's start, volume 0..64
};

struct TInstrument {
  std::string Name;
  std::vector<int16_t> Data;
  uint32_t LoopStart = 0, LoopLength = 0;  // in samples; no loop when 0
  int8_t RelativeNote = 0, FineTune = 0;
  uint8_t Volume = 64;
  std::vector<TEnvelopePoint> Envelope;  // empty: no volume envelope
  int SustainPoint = -1;
  uint16_t FadeOut = 0;
  uint8_t VibratoDepth = 0, VibratoRate = 0, VibratoSweep = 0;
};

struct TNoise {
  uint32_t State = 0x2545F491u;
  double Next() {
    State = State * 1664525u + 1013904223u;
    return static_cast<double>(State >> 8) / 8388608.0 - 1.0;
  }
};

// Sets RelativeNote and FineTune so that note C-4 plays the sample at Rate
// samples a second. (XM plays C-4 at 8363 samples a second before them.)
void Tune(TInstrument& I, double Rate) {
  const double Semitones = 12.0 * std::log2(Rate / 8363.0);
  int Whole = static_cast<int>(std::floor(Semitones));
  int Fine = static_cast<int>(std::lround((Semitones - Whole) * 128.0));
  if (Fine >= 128) {
    Whole++;
    Fine -= 128;
  }
  I.RelativeNote = static_cast<int8_t>(Whole);
  I.FineTune = static_cast<int8_t>(Fine);
}

std::vector<int16_t> Quantize(const std::vector<double>& Wave, double Peak) {
  double Max = 0;
  for (double V : Wave) Max = std::max(Max, std::fabs(V));
  std::vector<int16_t> Out(Wave.size());
  for (size_t i = 0; i < Wave.size(); i++)
    Out[i] = static_cast<int16_t>(std::lround(Wave[i] / Max * Peak * 32767.0));
  return Out;
}

// A looped tone of Cycles periods of Period samples each. Each partial is a
// harmonic h of the period, given with its level; Spread adds a copy one loop
// cycle higher and lower, so partials beat slowly against each other.
TInstrument LoopedTone(const std::string& Name, int Period, int Cycles,
                       const std::vector<double>& Levels, double Spread) {
  const int Length = Period * Cycles;
  std::vector<double> Wave(Length, 0.0);
  TNoise Phases;
  for (size_t h = 0; h < Levels.size(); h++) {
    if (Levels[h] == 0) continue;
    const int Bin = static_cast<int>(h + 1) * Cycles;
    const double P0 = Pi * Phases.Next(), P1 = Pi * Phases.Next(), P2 = Pi * Phases.Next();
    for (int i = 0; i < Length; i++) {
      const double X = 2 * Pi * i / Length;
      double V = std::sin(Bin * X + P0);
      if (Spread > 0) V += Spread * (std::sin((Bin + 1) * X + P1) + std::sin((Bin - 1) * X + P2));
      Wave[i] += Levels[h] * V;
    }
  }
  // The loop may start anywhere in its period: start it where the wave
  // crosses zero upwards, so that a note begins without a step.
  size_t Best = 0;
  double BestValue = 1e9;
  for (size_t i = 1; i < Wave.size(); i++)
    if (Wave[i - 1] < 0 && Wave[i] >= 0 && Wave[i] < BestValue) {
      Best = i;
      BestValue = Wave[i];
    }
  std::rotate(Wave.begin(), Wave.begin() + static_cast<long>(Best), Wave.end());
  TInstrument I;
  I.Name = Name;
  I.Data = Quantize(Wave, 0.9);
  I.LoopStart = 0;
  I.LoopLength = static_cast<uint32_t>(Length);
  // The period is MiddleC at this rate.
  Tune(I, MiddleC * Period);
  return I;
}

TInstrument OneShot(const std::string& Name, const std::vector<double>& Wave, double Peak) {
  TInstrument I;
  I.Name = Name;
  I.Data = Quantize(Wave, Peak);
  Tune(I, SynthRate);
  return I;
}

// A warm, slowly shimmering pad with a soft swell and a long release.
TInstrument Pad() {
  std::vector<double> Levels;
  for (int h = 1; h <= 14; h++) Levels.push_back(std::pow(h, -1.6) * (h % 2 ? 1.0 : 0.7));
  TInstrument I = LoopedTone("pad", 168, 64, Levels, 0.45);
  I.Envelope = {{0, 8}, {14, 44}, {40, 38}, {200, 30}};
  I.SustainPoint = 3;
  I.FadeOut = 0x280;
  I.Volume = 40;
  return I;
}

// A round bass: a sine with a little growl, plucked and then held low.
TInstrument Bass() {
  TInstrument I = LoopedTone("bass", 168, 1, {1.0, 0.45, 0.2, 0.08, 0.03}, 0);
  I.Envelope = {{0, 64}, {3, 54}, {18, 34}, {60, 24}};
  I.SustainPoint = 3;
  I.FadeOut = 0x900;
  I.Volume = 56;
  return I;
}

// A music-box bell: a few near-harmonic partials that ring and fade.
TInstrument Bell() {
  const int Length = SynthRate * 9 / 10;
  std::vector<double> Wave(Length);
  const struct {
    double Ratio, Level, Decay;
  } Partials[] = {{1.0, 1.0, 0.45}, {2.0, 0.35, 0.22}, {3.0, 0.12, 0.12}, {4.07, 0.08, 0.06},
                  {5.43, 0.03, 0.04}};
  for (int i = 0; i < Length; i++) {
    const double T = static_cast<double>(i) / SynthRate;
    double V = 0;
    for (const auto& P : Partials)
      V += P.Level * std::exp(-T / P.Decay) * std::sin(2 * Pi * MiddleC * P.Ratio * T);
    const double Attack = std::min(T / 0.002, 1.0);
    const double Tail = std::min((Length - 1 - i) / (0.05 * SynthRate), 1.0);
    Wave[i] = V * Attack * Tail;
  }
  TInstrument I = OneShot("bell", Wave, 0.9);
  I.Volume = 44;
  return I;
}

// A soft ocarina-like lead with a gentle delayed vibrato.
TInstrument Lead() {
  TInstrument I = LoopedTone("lead", 168, 8, {1.0, 0.18, 0.11, 0.02, 0.03}, 0.04);
  I.Envelope = {{0, 0}, {2, 58}, {10, 48}, {120, 40}};
  I.SustainPoint = 3;
  I.FadeOut = 0x500;
  I.VibratoDepth = 3;
  I.VibratoRate = 10;
  I.VibratoSweep = 40;
  I.Volume = 48;
  return I;
}

// A soft, round kick: a quick pitch drop onto a low thump.
TInstrument Kick() {
  const int Length = SynthRate * 35 / 100;
  std::vector<double> Wave(Length);
  double Phase = 0;
  for (int i = 0; i < Length; i++) {
    const double T = static_cast<double>(i) / SynthRate;
    const double Freq = 46 + 110 * std::exp(-T / 0.035);
    Phase += 2 * Pi * Freq / SynthRate;
    const double Tail = std::min((Length - 1 - i) / (0.04 * SynthRate), 1.0);
    Wave[i] = std::sin(Phase) * std::exp(-T / 0.12) * std::min(T / 0.001, 1.0) * Tail;
  }
  TInstrument I = OneShot("kick", Wave, 0.95);
  I.Volume = 52;
  return I;
}

// A brushed snare: band-limited noise over a short body tone.
TInstrument Snare() {
  const int Length = SynthRate / 4;
  std::vector<double> Wave(Length);
  TNoise Noise;
  double Low = 0, Band = 0;
  for (int i = 0; i < Length; i++) {
    const double T = static_cast<double>(i) / SynthRate;
    const double F = 2 * std::sin(Pi * 3200.0 / SynthRate);
    const double High = Noise.Next() - Low - Band / 0.9;
    Band += F * High;
    Low += F * Band;
    const double Body = 0.5 * std::sin(2 * Pi * 190 * T) * std::exp(-T / 0.04);
    const double Tail = std::min((Length - 1 - i) / (0.03 * SynthRate), 1.0);
    Wave[i] = (0.6 * Band * std::exp(-T / 0.07) + Body) * std::min(T / 0.001, 1.0) * Tail;
  }
  TInstrument I = OneShot("snare", Wave, 0.9);
  I.Volume = 30;
  return I;
}

// A closed hi-hat: a short tick of bright noise.
TInstrument Hat() {
  const int Length = SynthRate * 7 / 100;
  std::vector<double> Wave(Length);
  TNoise Noise;
  double Slow = 0, Previous = 0;
  for (int i = 0; i < Length; i++) {
    const double T = static_cast<double>(i) / SynthRate;
    const double N = Noise.Next();
    Slow += 0.25 * (N - Slow);
    const double High = N - Slow;
    const double Smooth = 0.5 * (High + Previous);
    Previous = High;
    const double Tail = std::min((Length - 1 - i) / (0.01 * SynthRate), 1.0);
    Wave[i] = Smooth * std::exp(-T / 0.018) * std::min(T / 0.0005, 1.0) * Tail;
  }
  TInstrument I = OneShot("hat", Wave, 0.8);
  I.Volume = 24;
  return I;
}

// --------------------------------------------------------------- patterns

enum : uint8_t { InstPad = 1, InstBass, InstBell, InstLead, InstKick, InstSnare, InstHat };
enum { ChBass = 0, ChPad1, ChPad2, ChPad3, ChArp, ChLead, ChEcho, ChKick, ChSnare, ChHat };

struct TCell {
  uint8_t Note = 0, Instrument = 0, Volume = 0, Effect = 0, Param = 0;
};

struct TPattern {
  TCell Cells[Rows][Channels];
};

// "A4", "C#5", "Bb3" as an XM note number (C-0 = 1).
int NoteNumber(const std::string& Name) {
  static const std::map<char, int> Steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                            {'G', 7}, {'A', 9}, {'B', 11}};
  int Step = Steps.at(Name[0]);
  size_t i = 1;
  if (Name[i] == '#') Step++, i++;
  else if (Name[i] == 'b') Step--, i++;
  const int Octave = Name[i] - '0';
  return Octave * 12 + Step + 1;
}

// Plays Note on channel Ch at Row with a volume 0..64 (set through the volume
// column) and an optional panning 0..255 (effect 8xx).
void Put(TPattern& P, int Row, int Ch, int Note, uint8_t Instrument, int Volume, int Pan = -1) {
  TCell& C = P.Cells[Row][Ch];
  C.Note = static_cast<uint8_t>(Note);
  C.Instrument = Instrument;
  C.Volume = static_cast<uint8_t>(0x10 + std::clamp(Volume, 0, 64));
  if (Pan >= 0) {
    C.Effect = 0x08;
    C.Param = static_cast<uint8_t>(Pan);
  }
}

void Release(TPattern& P, int Row, int Ch) { P.Cells[Row][Ch].Note = KeyOff; }

struct TChord {
  const char* Root;      // bass note
  const char* Fifth;     // the bass's second note
  const char* Voices[3]; // the pad's voicing
  const char* Arp[4];    // the arpeggio's tones, low to high
};

const std::map<std::string, TChord> Chords = {
    {"Am", {"A1", "E2", {"A3", "C4", "E4"}, {"A4", "C5", "E5", "A5"}}},
    {"F", {"F1", "C2", {"A3", "C4", "F4"}, {"F4", "A4", "C5", "F5"}}},
    {"C", {"C2", "G2", {"G3", "C4", "E4"}, {"G4", "C5", "E5", "G5"}}},
    {"G", {"G1", "D2", {"G3", "B3", "D4"}, {"G4", "B4", "D5", "G5"}}},
    {"Em", {"E2", "B1", {"G3", "B3", "E4"}, {"G4", "B4", "E5", "G5"}}},
    {"Dm", {"D2", "A1", {"A3", "D4", "F4"}, {"A4", "D5", "F5", "A5"}}},
    {"E", {"E2", "B1", {"G#3", "B3", "E4"}, {"G#4", "B4", "E5", "G#5"}}},
};

struct TParts {
  bool Pad = true, Arp = true, Bass = true, Drums = true, Hats = true;
  int ArpVolume = 30;
};

// The accompaniment of one bar: pad chord, bass figure, arpeggio, drums.
void Accompany(TPattern& P, int Bar, const TChord& Chord, const TParts& Parts, bool LastBar) {
  const int Row0 = Bar * 16;
  if (Parts.Pad) {
    const int Pans[3] = {0x48, 0x80, 0xB8};
    for (int v = 0; v < 3; v++)
      Put(P, Row0, ChPad1 + v, NoteNumber(Chord.Voices[v]), InstPad, 40, Pans[v]);
  }
  if (Parts.Bass) {
    const int Root = NoteNumber(Chord.Root), Fifth = NoteNumber(Chord.Fifth);
    const struct {
      int Row, Note, Volume;
    } Figure[] = {{0, Root, 56}, {6, Root, 40}, {8, Fifth, 48}, {11, Root, 40}, {14, Root + 12, 36}};
    for (const auto& F : Figure) Put(P, Row0 + F.Row, ChBass, F.Note, InstBass, F.Volume);
  }
  if (Parts.Arp) {
    const int Order[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 2, 3, 2, 1};
    for (int r = 0; r < 16; r += 1) {
      if (r % 2 == 1 && r != 7 && r != 15) continue;  // mostly eighths, a pickup before each half
      const int Volume = Parts.ArpVolume - (r % 4 ? 8 : 0);
      Put(P, Row0 + r, ChArp, NoteNumber(Chord.Arp[Order[r]]), InstBell, Volume,
          r % 4 == 0 ? 0x68 : 0x98);
    }
  }
  if (Parts.Drums) {
    Put(P, Row0 + 0, ChKick, NoteNumber("C4"), InstKick, 60);
    Put(P, Row0 + 8, ChKick, NoteNumber("C4"), InstKick, 54);
    if (LastBar) Put(P, Row0 + 14, ChKick, NoteNumber("C4"), InstKick, 40);
    Put(P, Row0 + 4, ChSnare, NoteNumber("C4"), InstSnare, 48);
    Put(P, Row0 + 12, ChSnare, NoteNumber("C4"), InstSnare, 48);
  }
  if (Parts.Hats)
    for (int r = 0; r < 16; r += 2)
      Put(P, Row0 + r, ChHat, NoteNumber("C4"), InstHat, r % 4 ? 40 : 26, 0x9C);
}

// A melody line of eighth notes: a note name, "-" to hold, "." to release.
// The echo channel repeats it three rows later, softer and to the right.
void Melody(TPattern& P, const std::vector<std::string>& Bars, int Volume) {
  for (size_t b = 0; b < Bars.size(); b++) {
    std::vector<std::string> Tokens;
    std::string Word;
    for (char c : Bars[b] + " ") {
      if (c == ' ') {
        if (!Word.empty()) Tokens.push_back(Word);
        Word.clear();
      } else {
        Word += c;
      }
    }
    for (size_t t = 0; t < Tokens.size() && t < 8; t++) {
      const int Row = static_cast<int>(b * 16 + t * 2);
      const int Echo = Row + 3;
      if (Tokens[t] == "-") continue;
      if (Tokens[t] == ".") {
        Release(P, Row, ChLead);
        if (Echo < Rows) Release(P, Echo, ChEcho);
        continue;
      }
      const int Note = NoteNumber(Tokens[t]);
      Put(P, Row, ChLead, Note, InstLead, Volume, 0x78);
      if (Echo < Rows) Put(P, Echo, ChEcho, Note, InstLead, Volume / 3, 0xC0);
    }
  }
}

// A pattern of four bars over the given chords.
TPattern Section(const std::vector<std::string>& Progression, const TParts& Parts) {
  TPattern P;
  for (int Bar = 0; Bar < 4; Bar++)
    Accompany(P, Bar, Chords.at(Progression[Bar]), Parts, Bar == 3);
  return P;
}

std::vector<TPattern> Compose() {
  const std::vector<std::string> Verse = {"Am", "F", "C", "G"};
  std::vector<TPattern> Song;

  // 0: the pad and the music box alone, the bass joining in the third bar.
  TParts Intro;
  Intro.Drums = Intro.Hats = Intro.Bass = false;
  Intro.ArpVolume = 22;
  TPattern P = Section(Verse, Intro);
  for (int Bar = 2; Bar < 4; Bar++) {
    TParts BassOnly;
    BassOnly.Pad = BassOnly.Arp = BassOnly.Drums = BassOnly.Hats = false;
    Accompany(P, Bar, Chords.at(Verse[Bar]), BassOnly, false);
  }
  for (int r = 48; r < 64; r += 2)
    Put(P, r, ChHat, NoteNumber("C4"), InstHat, 10 + (r - 48) * 2, 0x9C);
  Song.push_back(P);

  // 1 and 2: the tune, a question and its answer.
  TParts Full;
  P = Section(Verse, Full);
  Melody(P, {"A4 - C5 - E5 - D5 C5", "C5 - - - A4 - - .", "G4 - C5 - E5 - G5 -",
             "F5 E5 D5 - - - . ."}, 50);
  Song.push_back(P);
  P = Section(Verse, Full);
  Melody(P, {"A4 - C5 - E5 - A5 -", "G5 F5 E5 - C5 - - -", "D5 E5 G5 - E5 - C5 -",
             "D5 - - - B4 - - ."}, 50);
  Song.push_back(P);

  // 3 and 4: the middle, climbing away and turning home over E major.
  TParts Light = Full;
  Light.ArpVolume = 24;
  P = Section({"F", "G", "Em", "Am"}, Light);
  Melody(P, {"A5 - - G5 F5 - - -", "G5 - - F5 D5 - - -", "E5 - G5 - B5 - G5 E5",
             "A5 - - - - - E5 -"}, 48);
  Song.push_back(P);
  P = Section({"Dm", "Am", "F", "E"}, Light);
  Melody(P, {"F5 - E5 - D5 - A4 -", "C5 - - B4 A4 - - -", "A4 - C5 - F5 - E5 D5",
             "E5 - - - B4 - G#4 -"}, 48);
  Song.push_back(P);

  // 5 and 6: the tune again, higher and more flowing.
  P = Section(Verse, Full);
  Melody(P, {"E5 - - - A5 - G5 E5", "F5 - E5 - C5 - - -", "E5 - D5 - C5 - G4 -",
             "B4 - D5 - G5 - F5 -"}, 52);
  Song.push_back(P);
  P = Section(Verse, Full);
  Melody(P, {"E5 - - - A5 - B5 C6", "A5 - G5 - F5 - - -", "E5 - G5 - C6 - B5 G5",
             "B5 - - - D5 - - ."}, 52);
  Song.push_back(P);

  // 7: a breath without the tune, ending on a snare run back into the tune.
  TParts Breath = Full;
  Breath.Hats = false;
  Breath.ArpVolume = 26;
  P = Section(Verse, Breath);
  for (int r = 0; r < 64; r += 4)
    Put(P, r + 2, ChHat, NoteNumber("C4"), InstHat, 30, 0x9C);
  for (int r = 56; r < 64; r++)
    Put(P, r, ChSnare, NoteNumber("C4"), InstSnare, 18 + (r - 56) * 4);
  Song.push_back(P);
  return Song;
}

// ------------------------------------------------------------------ writer

struct TWriter {
  std::string Bytes;
  void U8(uint32_t V) { Bytes.push_back(static_cast<char>(V & 0xFF)); }
  void U16(uint32_t V) {
    U8(V);
    U8(V >> 8);
  }
  void U32(uint32_t V) {
    U16(V & 0xFFFF);
    U16(V >> 16);
  }
  void Text(const std::string& S, size_t Size) {
    for (size_t i = 0; i < Size; i++) U8(i < S.size() ? static_cast<uint8_t>(S[i]) : 0);
  }
  void Zeros(size_t Count) { Bytes.append(Count, '\0'); }
};

// A pattern in the packed form: a flag byte says which of the five fields
// follow; an empty cell is the flag byte alone.
std::string PackPattern(const TPattern& P) {
  TWriter W;
  for (int r = 0; r < Rows; r++) {
    for (int c = 0; c < Channels; c++) {
      const TCell& C = P.Cells[r][c];
      uint8_t Flags = 0x80;
      if (C.Note) Flags |= 0x01;
      if (C.Instrument) Flags |= 0x02;
      if (C.Volume) Flags |= 0x04;
      if (C.Effect) Flags |= 0x08;
      if (C.Param) Flags |= 0x10;
      W.U8(Flags);
      if (C.Note) W.U8(C.Note);
      if (C.Instrument) W.U8(C.Instrument);
      if (C.Volume) W.U8(C.Volume);
      if (C.Effect) W.U8(C.Effect);
      if (C.Param) W.U8(C.Param);
    }
  }
  return W.Bytes;
}

// Every instrument header is written at its full 263 bytes; the one sample
// follows as its 40-byte header and then its 16-bit data, delta-encoded.
void WriteInstrument(TWriter& W, const TInstrument& I) {
  const size_t Start = W.Bytes.size();
  W.U32(263);
  W.Text(I.Name, 22);
  W.U8(0);   // type
  W.U16(1);  // samples
  W.U32(40); // sample header size
  W.Zeros(96);  // every note plays sample 0
  for (size_t p = 0; p < 12; p++) {
    W.U16(p < I.Envelope.size() ? I.Envelope[p].Tick : 0);
    W.U16(p < I.Envelope.size() ? I.Envelope[p].Value : 0);
  }
  W.Zeros(48);  // no panning envelope
  W.U8(static_cast<uint32_t>(I.Envelope.size()));
  W.U8(0);
  W.U8(I.SustainPoint >= 0 ? I.SustainPoint : 0);
  W.U8(0);  // volume loop start
  W.U8(0);  // volume loop end
  W.U8(0);
  W.U8(0);
  W.U8(0);
  W.U8(I.Envelope.empty() ? 0 : (1 | (I.SustainPoint >= 0 ? 2 : 0)));
  W.U8(0);  // panning envelope off
  W.U8(0);  // vibrato: sine
  W.U8(I.VibratoSweep);
  W.U8(I.VibratoDepth);
  W.U8(I.VibratoRate);
  W.U16(I.FadeOut);
  W.Zeros(22);
  if (W.Bytes.size() - Start != 263) std::abort();

  W.U32(static_cast<uint32_t>(I.Data.size() * 2));  // lengths are in bytes
  W.U32(I.LoopStart * 2);
  W.U32(I.LoopLength * 2);
  W.U8(I.Volume);
  W.U8(static_cast<uint8_t>(I.FineTune));
  W.U8((I.LoopLength ? 1 : 0) | 0x10);  // forward loop, 16-bit
  W.U8(128);                            // centred
  W.U8(static_cast<uint8_t>(I.RelativeNote));
  W.U8(0);
  W.Text(I.Name, 22);
  int16_t Previous = 0;
  for (int16_t V : I.Data) {
    W.U16(static_cast<uint16_t>(static_cast<int16_t>(V - Previous)));
    Previous = V;
  }
}

std::string Module() {
  const std::vector<TPattern> Song = Compose();
  const std::vector<TInstrument> Instruments = {Pad(), Bass(), Bell(), Lead(), Kick(), Snare(), Hat()};
  TWriter W;
  W.Bytes = "Extended Module: ";
  W.Text("quendal", 20);
  W.U8(0x1A);
  W.Text("quendal gen_music", 20);
  W.U16(0x0104);
  W.U32(276);  // header size from here
  W.U16(static_cast<uint32_t>(Song.size()));  // song length in orders
  W.U16(1);                                   // restart at the tune
  W.U16(Channels);
  W.U16(static_cast<uint32_t>(Song.size()));  // patterns
  W.U16(static_cast<uint32_t>(Instruments.size()));
  W.U16(1);    // linear frequencies
  W.U16(6);    // ticks per row
  W.U16(100);  // beats a minute
  for (size_t i = 0; i < 256; i++) W.U8(i < Song.size() ? static_cast<uint32_t>(i) : 0);
  for (const TPattern& P : Song) {
    const std::string Packed = PackPattern(P);
    W.U32(9);
    W.U8(0);
    W.U16(Rows);
    W.U16(static_cast<uint32_t>(Packed.size()));
    W.Bytes += Packed;
  }
  for (const TInstrument& I : Instruments) WriteInstrument(W, I);
  return W.Bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_music <run folder>\n");
    return 2;
  }
  const std::filesystem::path Folder = std::filesystem::path(argv[1]) / "sounds";
  std::filesystem::create_directories(Folder);
  const std::string Bytes = Module();
  std::FILE* File = std::fopen((Folder / "music.xm").string().c_str(), "wb");
  if (!File) {
    std::fprintf(stderr, "gen_music: cannot write music.xm\n");
    return 1;
  }
  const bool Ok = std::fwrite(Bytes.data(), 1, Bytes.size(), File) == Bytes.size();
  if (std::fclose(File) != 0 || !Ok) {
    std::fprintf(stderr, "gen_music: cannot write music.xm\n");
    return 1;
  }
  return 0;
}
