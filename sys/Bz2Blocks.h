#pragma once
// One bzip2 stream whose blocks are compressed or decompressed side by side on several threads. A
// bzip2 stream is a run of blocks, each compressed on its own and standing at any bit of the stream;
// the stream's check is made of the blocks' checks. So the blocks of a body are compressed apart, cut
// where the library cuts them, and joined bit by bit into the very stream that the library (and the
// stock tool) writes, and the blocks of a stream are found by their marks and decompressed apart.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace hemrin {

// Called on the calling thread while the blocks are worked on: the share done, 0 to 1.
using BlockProgress = std::function<void(double done)>;

// The bytes as one bzip2 stream of block size 9 ("BZh9", the blocks, the end mark and the stream's
// check), byte for byte the library's; false only when the library refused (out of memory).
bool CompressBlocks(std::string_view bytes, std::string& stream, const BlockProgress& progress = {});

// The bytes of the bzip2 stream at the start of `stream` (anything after its end is left alone).
// False when the stream's blocks are not found, one of them does not decompress or a check does not
// hold: the caller reads the stream from its start in order then, which tells what is wrong.
bool DecompressBlocks(std::string_view stream, std::string& bytes, const BlockProgress& progress = {});

}  // namespace hemrin
