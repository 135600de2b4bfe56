#pragma once

// Prints what a settings store read and a saved write cost.
void RunStoreBenchmarks();
