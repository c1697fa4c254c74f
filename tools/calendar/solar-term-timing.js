#!/usr/bin/env node
// Times the Astronomy Engine (JavaScript edition) over the searches our solar-term benchmark runs:
// every term of 1900-2100, from midnight UTC on the term's 1st or 15th, with a 10-day limit.
// Run next to the benchmark to take the ratio of the two in one sitting:
//
//   node solar-term-timing.js [rounds]
//
// Prints the best total of the rounds (default 10), wall clock and CPU time (the benchmark's
// "Time" and "CPU" columns), and the time per search.
'use strict';

const Astronomy = require('astronomy-engine');

function searchAll() {
  let found = 0;
  for (let year = 1900; year <= 2100; year++) {
    for (let index = 0; index < 24; index++) {
      const longitude = (index * 15 + 285) % 360;
      const start = Astronomy.MakeTime(new Date(Date.UTC(year, Math.floor(index / 2), index % 2 === 0 ? 1 : 15)));
      if (Astronomy.SearchSunLongitude(longitude, start, 10.0) !== null) found++;
    }
  }
  return found;
}

const rounds = Number(process.argv[2] || 10);
let bestWall = Infinity;
let bestCpu = Infinity;
let searches = 0;
for (let round = 0; round < rounds; round++) {
  const began = process.hrtime.bigint();
  const cpu = process.cpuUsage();
  searches = searchAll();
  const used = process.cpuUsage(cpu);
  bestWall = Math.min(bestWall, Number(process.hrtime.bigint() - began) / 1e9);
  bestCpu = Math.min(bestCpu, (used.user + used.system) / 1e6);
}
if (searches !== 24 * 201) throw new Error(`only ${searches} of ${24 * 201} searches succeeded`);
const report = (label, seconds) =>
  `${label} ${(seconds * 1e3).toFixed(1)} ms total, ${(seconds / searches * 1e6).toFixed(2)} us per search`;
console.log(`astronomy-engine SearchSunLongitude, ${searches} searches, best of ${rounds} rounds: ` +
            `${report('wall', bestWall)}; ${report('CPU', bestCpu)}`);
