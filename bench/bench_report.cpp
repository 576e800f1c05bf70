// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Appending to the report model: the cost per line and the memory a million lines take.

#include "core/reportmodel.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and mapped large ones
}

void BM_AppendMillionLines(benchmark::State& state) {
    for (auto _ : state) {
        const size_t before = heapInUse();
        scan::ReportModel model;
        size_t textBytes = 0;
        for (int i = 0; i < 1'000'000; ++i) {
            const QString line = QStringLiteral("Нашел: C:\\folder\\sub\\file%1.tmp").arg(i);
            textBytes += line.toUtf8().size();
            model.setRows(i + 1);
            model.setLastLine(line);
        }
        state.counters["heap_MB"] = (heapInUse() - before) / 1e6;
        state.counters["text_MB"] = textBytes / 1e6;
    }
}
BENCHMARK(BM_AppendMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
