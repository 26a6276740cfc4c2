#pragma once
// Opening a design, undoing a mesh operation or reloading allocates and frees hundreds of megabytes
// of mesh records at once. By default the C library hands most of that back to the kernel as soon
// as it is freed, and the next read pays for fresh zeroed pages again (on virtual machines that is a
// good part of a load). The program keeps freed memory for its next allocations instead.
namespace platform {

// Called once at start-up, before the first large allocation. Blocks up to 32 MB come from the heap
// rather than from mappings of their own, and up to 1 GB freed at the top of the heap stays with the
// process. Returns false when the C library refused a setting.
bool KeepFreedMemoryForReuse();

}  // namespace platform
