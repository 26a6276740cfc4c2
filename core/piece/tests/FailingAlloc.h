#pragma once
// Makes one later allocation of the test program fail with std::bad_alloc, to check that an operation
// that runs out of memory leaves its data as it was.
namespace failing_alloc {

// The allocation after `count` more succeed throws; then allocation works again.
void FailAfter(long count);
// Stops a pending failure; true when the failure had been raised.
bool Disarm();

}  // namespace failing_alloc
