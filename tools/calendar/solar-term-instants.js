#!/usr/bin/env node
// Writes the moment the sun reaches each solar term's longitude, every year 1900-2100, as the
// Astronomy Engine (JavaScript edition) finds it: the reference our own search is checked against.
//
//   node solar-term-instants.js > ../../Tests/AstronomyTests/Fixtures/solar-term-instants.csv
//
// One line per term and year: term, year, UT in days since 2000-01-01 12:00 UTC.
'use strict';

const Astronomy = require('astronomy-engine');

const terms = [
  'xiaohan', 'dahan', 'lichun', 'yushui', 'jingzhe', 'chunfen', 'qingming', 'guyu',
  'lixia', 'xiaoman', 'mangzhong', 'xiazhi', 'xiaoshu', 'dashu', 'liqiu', 'chushu',
  'bailu', 'qiufen', 'hanlu', 'shuangjiang', 'lidong', 'xiaoxue', 'daxue', 'dongzhi',
];

const lines = ['term,year,ut'];
for (let year = 1900; year <= 2100; year++) {
  terms.forEach((term, index) => {
    const longitude = (index * 15 + 285) % 360;
    // Each term's search starts on the 1st or the 15th of its month, at midnight UTC.
    const start = new Date(Date.UTC(year, Math.floor(index / 2), index % 2 === 0 ? 1 : 15));
    const found = Astronomy.SearchSunLongitude(longitude, Astronomy.MakeTime(start), 10.0);
    if (found === null) throw new Error(`no ${term} within 10 days of ${start.toISOString()}`);
    lines.push(`${term},${year},${found.ut}`);
  });
}
process.stdout.write(lines.join('\n') + '\n');
