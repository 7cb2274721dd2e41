// The binary streamer against cereal's binary archive, the serializer a C++
// user would pick instead, and against a plain memcpy of the same bytes.
// The fixed-size rows move 10 million values (divide by 10^7 for ns a value),
// the text rows one million texts of 16 characters (divide by 10^6).
#include <benchmark/benchmark.h>

#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "core/MemoryStream.h"
#include "streaming/BinaryStreamer.h"

namespace {

constexpr int64_t ValueCount = 10'000'000;

// Gives 1, 4, 7 and so on. The largest index, 9,999,999, gives 29,999,998, which fits int32_t and
// is exact in a double, so the same sequence serves all three types.
template <typename T>
T ValueAt(int64_t AIndex) {
  return static_cast<T>(AIndex * 3 + 1);
}

// The three value kinds, by the streamer's property pair.
template <typename T>
struct TStreamerAccess;
// The primary template has no body, so a benchmark instantiated for a type without a
// specialization fails to compile.
template <>
struct TStreamerAccess<int32_t> {
  static void Write(TBinaryStreamer& S, int32_t V) { S.SetStreamInteger(V); }
  static int32_t Read(TBinaryStreamer& S) { return S.StreamInteger(); }
};
template <>
struct TStreamerAccess<int64_t> {
  static void Write(TBinaryStreamer& S, int64_t V) { S.SetStreamInt64(V); }
  static int64_t Read(TBinaryStreamer& S) { return S.StreamInt64(); }
};
template <>
struct TStreamerAccess<double> {
  static void Write(TBinaryStreamer& S, double V) { S.SetStreamDouble(V); }
  static double Read(TBinaryStreamer& S) { return S.StreamDouble(); }
};

template <typename T>
void StreamerWrite(benchmark::State& AState) {
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  for (auto _ : AState) {
    // Without the rewind each iteration would append another 10 million values. The stream lives
    // outside the loop, so later iterations write over memory the first one already had to obtain.
    Stream.SetPosition(0);
    for (int64_t I = 0; I < ValueCount; ++I) TStreamerAccess<T>::Write(Streamer, ValueAt<T>(I));
    // Hands the buffer's address to something the optimizer cannot see through, so the stores
    // count as used.
    benchmark::DoNotOptimize(Stream.Memory());
  }
  // Looked at once after the loop, so the check adds nothing to the timed part.
  if (Streamer.HasError()) AState.SkipWithError("streamer error");
  AState.SetItemsProcessed(AState.iterations() * ValueCount);
}

template <typename T>
void StreamerRead(benchmark::State& AState) {
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  // Fills the stream before timing starts. The reads below must use the same type and order, as
  // they go through the same bytes from position 0.
  for (int64_t I = 0; I < ValueCount; ++I) TStreamerAccess<T>::Write(Streamer, ValueAt<T>(I));
  for (auto _ : AState) {
    Stream.SetPosition(0);
    T Sum{};
    for (int64_t I = 0; I < ValueCount; ++I) Sum += TStreamerAccess<T>::Read(Streamer);
    benchmark::DoNotOptimize(Sum);
  }
  if (Streamer.HasError()) AState.SkipWithError("streamer error");
  AState.SetItemsProcessed(AState.iterations() * ValueCount);
}

template <typename T>
void CerealWrite(benchmark::State& AState) {
  std::ostringstream Out;
  for (auto _ : AState) {
    // Puts the write position back to the start, as the streamer's benchmark does, so the output
    // stays one pass long.
    Out.seekp(0);
    cereal::BinaryOutputArchive Archive(Out);
    for (int64_t I = 0; I < ValueCount; ++I) Archive(ValueAt<T>(I));
    // Makes the compiler assume that all memory is read here, so the writes cannot be put off or
    // dropped.
    benchmark::ClobberMemory();
  }
  AState.SetItemsProcessed(AState.iterations() * ValueCount);
}

template <typename T>
void CerealRead(benchmark::State& AState) {
  std::ostringstream Out;
  {
    cereal::BinaryOutputArchive Archive(Out);
    for (int64_t I = 0; I < ValueCount; ++I) Archive(ValueAt<T>(I));
  }
  // The inner block has ended the output archive by now. str() copies the bytes into a separate
  // input stream, outside the timed loop.
  std::istringstream In(Out.str());
  for (auto _ : AState) {
    In.seekg(0);
    cereal::BinaryInputArchive Archive(In);
    T Sum{};
    for (int64_t I = 0; I < ValueCount; ++I) {
      T Value;
      Archive(Value);
      Sum += Value;
    }
    benchmark::DoNotOptimize(Sum);
  }
  AState.SetItemsProcessed(AState.iterations() * ValueCount);
}

// The floor: the same bytes in one memcpy.
template <typename T>
void MemcpyFloor(benchmark::State& AState) {
  std::vector<T> Source(ValueCount);
  for (int64_t I = 0; I < ValueCount; ++I) Source[static_cast<size_t>(I)] = ValueAt<T>(I);
  // The vector zero-fills its elements, so the target's pages are touched before timing and the
  // loop measures copying alone: 40 MB per iteration for int32_t, 80 MB for the two 8-byte types.
  std::vector<T> Target(ValueCount);
  for (auto _ : AState) {
    std::memcpy(Target.data(), Source.data(), Source.size() * sizeof(T));
    benchmark::DoNotOptimize(Target.data());
    benchmark::ClobberMemory();
  }
  // Counts values, not bytes, so the rate stands directly beside the streamer and cereal rows.
  AState.SetItemsProcessed(AState.iterations() * ValueCount);
}

constexpr int64_t TextCount = 1'000'000;
const Text SampleText = u"Harbour project!";  // 16 characters
constexpr int64_t BlobBytes = 50'000'000;

void TextsWrite(benchmark::State& AState, bool AAnsi) {
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  // The mode is chosen before the first text is written; every text of the run is then stored the
  // same way.
  Streamer.SetANSI(AAnsi);
  for (auto _ : AState) {
    Stream.SetPosition(0);
    for (int64_t I = 0; I < TextCount; ++I) Streamer.SetStreamString(SampleText);
    benchmark::DoNotOptimize(Stream.Memory());
  }
  AState.SetItemsProcessed(AState.iterations() * TextCount);
}

void TextsRead(benchmark::State& AState, bool AAnsi) {
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  // Set before the stream is filled, because the reads below must find texts in the form the flag
  // selects.
  Streamer.SetANSI(AAnsi);
  for (int64_t I = 0; I < TextCount; ++I) Streamer.SetStreamString(SampleText);
  for (auto _ : AState) {
    Stream.SetPosition(0);
    size_t Total = 0;
    // Adding up the sizes uses each result; a full pass gives 16,000,000.
    for (int64_t I = 0; I < TextCount; ++I) Total += Streamer.StreamString().size();
    benchmark::DoNotOptimize(Total);
  }
  if (Streamer.HasError()) AState.SkipWithError("streamer error");
  AState.SetItemsProcessed(AState.iterations() * TextCount);
}

void CerealTextsWrite(benchmark::State& AState) {
  std::ostringstream Out;
  for (auto _ : AState) {
    Out.seekp(0);
    cereal::BinaryOutputArchive Archive(Out);
    for (int64_t I = 0; I < TextCount; ++I) Archive(SampleText);
    benchmark::ClobberMemory();
  }
  AState.SetItemsProcessed(AState.iterations() * TextCount);
}

void CerealTextsRead(benchmark::State& AState) {
  std::ostringstream Out;
  {
    cereal::BinaryOutputArchive Archive(Out);
    for (int64_t I = 0; I < TextCount; ++I) Archive(SampleText);
  }
  std::istringstream In(Out.str());
  for (auto _ : AState) {
    In.seekg(0);
    cereal::BinaryInputArchive Archive(In);
    size_t Total = 0;
    for (int64_t I = 0; I < TextCount; ++I) {
      // Declared inside the loop, so no read can reuse the capacity of the text before it.
      Text Value;
      Archive(Value);
      Total += Value.size();
    }
    benchmark::DoNotOptimize(Total);
  }
  AState.SetItemsProcessed(AState.iterations() * TextCount);
}

void BlobWriteAndRead(benchmark::State& AState) {
  TMemoryStream Source;
  Source.SetSize(BlobBytes);
  TMemoryStream Stream;
  TBinaryStreamer Streamer(&Stream);
  for (auto _ : AState) {
    Stream.SetPosition(0);
    Streamer.WriteBlob(Source);
    // The write leaves the position behind the blob, so the stream must be rewound before the blob
    // can be read back.
    Stream.SetPosition(0);
    const auto Blob = Streamer.ReadBlob();
    benchmark::DoNotOptimize(Blob->Memory());
  }
  // Counts the blob once although it is written and read, so the rate is that of a whole round
  // trip; both floors below count the same way.
  AState.SetBytesProcessed(AState.iterations() * BlobBytes);
}

// The floor: the blob's bytes copied twice, as a write and a read do.
void BlobMemcpyFloor(benchmark::State& AState) {
  // All three buffers are zero-filled here, so their pages are in place before the loop starts.
  std::vector<uint8_t> Source(BlobBytes), Middle(BlobBytes), Target(BlobBytes);
  for (auto _ : AState) {
    std::memcpy(Middle.data(), Source.data(), BlobBytes);
    std::memcpy(Target.data(), Middle.data(), BlobBytes);
    benchmark::DoNotOptimize(Target.data());
    benchmark::ClobberMemory();
  }
  AState.SetBytesProcessed(AState.iterations() * BlobBytes);
}

// ReadBlob must hand out a new stream: the floor of that is a copy into a
// freshly allocated buffer, page faults included.
void BlobAllocatingFloor(benchmark::State& AState) {
  std::vector<uint8_t> Source(BlobBytes), Middle(BlobBytes);
  for (auto _ : AState) {
    std::memcpy(Middle.data(), Source.data(), BlobBytes);
    // new without an initializer leaves the bytes unset. A vector would zero-fill them first and
    // add a pass over 50 MB that is no part of the floor.
    std::unique_ptr<uint8_t[]> Target(new uint8_t[BlobBytes]);
    std::memcpy(Target.get(), Middle.data(), BlobBytes);
    benchmark::DoNotOptimize(Target.get());
    benchmark::ClobberMemory();
  }
  AState.SetBytesProcessed(AState.iterations() * BlobBytes);
}

}  // namespace

// The last macro argument is AAnsi: false measures UTF-16 texts, true ANSI ones. Name replaces the
// generated benchmark name.
BENCHMARK_CAPTURE(TextsWrite, utf16, false)->Name("Text16/write/streamer-utf16")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextsWrite, ansi, true)->Name("Text16/write/streamer-ansi")->Unit(benchmark::kMillisecond);
BENCHMARK(CerealTextsWrite)->Name("Text16/write/cereal")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextsRead, utf16, false)->Name("Text16/read/streamer-utf16")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextsRead, ansi, true)->Name("Text16/read/streamer-ansi")->Unit(benchmark::kMillisecond);
BENCHMARK(CerealTextsRead)->Name("Text16/read/cereal")->Unit(benchmark::kMillisecond);
BENCHMARK(BlobWriteAndRead)->Name("Blob50MB/write+read/streamer")->Unit(benchmark::kMillisecond);
BENCHMARK(BlobMemcpyFloor)->Name("Blob50MB/memcpy-twice")->Unit(benchmark::kMillisecond);
BENCHMARK(BlobAllocatingFloor)->Name("Blob50MB/memcpy-then-new-buffer")->Unit(benchmark::kMillisecond);

// Names run type, direction, implementation, so a filter such as Integer/read picks the rows to be
// compared with one another.
BENCHMARK(StreamerWrite<int32_t>)->Name("Integer/write/streamer")->Unit(benchmark::kMillisecond);
BENCHMARK(CerealWrite<int32_t>)->Name("Integer/write/cereal")->Unit(benchmark::kMillisecond);
BENCHMARK(StreamerRead<int32_t>)->Name("Integer/read/streamer")->Unit(benchmark::kMillisecond);
BENCHMARK(CerealRead<int32_t>)->Name("Integer/read/cereal")->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyFloor<int32_t>)->Name("Integer/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(StreamerWrite<int64_t>)->Name("Int64/write/streamer")->Unit(benchmark::kMillisecond);
BENCHMARK(CerealWrite<int64_t>)->Name("Int64/write/cereal")->Unit(benchmark::kMillisecond);
BENCHMARK(StreamerRead<int64_t>)->Name("Int64/read/streamer")->Unit(benchmark::kMillisecond);
BENCHMARK(CerealRead<int64_t>)->Name("Int64/read/cereal")->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyFloor<int64_t>)->Name("Int64/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(StreamerWrite<double>)->Name("Double/write/streamer")->Unit(benchmark::kMillisecond);
BENCHMARK(CerealWrite<double>)->Name("Double/write/cereal")->Unit(benchmark::kMillisecond);
BENCHMARK(StreamerRead<double>)->Name("Double/read/streamer")->Unit(benchmark::kMillisecond);
BENCHMARK(CerealRead<double>)->Name("Double/read/cereal")->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyFloor<double>)->Name("Double/memcpy")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
