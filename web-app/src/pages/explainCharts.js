// The explanation's two charts: the major's past lines against the student's converted score,
// and, when the rank model judged it, the past lines' ranks against the student's own rank.

const byYear = (list) => [...(list || [])].sort((a, b) => String(a.year).localeCompare(String(b.year)));

export function scoreChartOption(explain) {
  const years = byYear(explain.years);
  const mine = explain.studentConvertedScore;
  return {
    tooltip: { trigger: 'axis' },
    legend: { data: ['录取线', '省控线', '我的折合分'], bottom: 0 },
    grid: { left: 40, right: 16, top: 16, bottom: 48 },
    xAxis: { type: 'category', data: years.map((y) => y.year + '年') },
    yAxis: { type: 'value', scale: true },
    series: [
      { name: '录取线', type: 'line', data: years.map((y) => y.admissionLine) },
      { name: '省控线', type: 'line', data: years.map((y) => y.controlLine), lineStyle: { type: 'dashed' } },
      { name: '我的折合分', type: 'line', data: years.map(() => mine), symbol: 'none', lineStyle: { width: 3 } },
    ],
  };
}

// A smaller rank is a better place, so the axis runs downwards: above the line reads as ahead.
export function rankChartOption(explain) {
  const rank = explain.rank;
  const years = byYear(rank.years);
  return {
    tooltip: { trigger: 'axis' },
    legend: { data: ['录取线位次', '我的位次'], bottom: 0 },
    grid: { left: 56, right: 16, top: 16, bottom: 48 },
    xAxis: { type: 'category', data: years.map((y) => y.year + '年') },
    yAxis: { type: 'value', scale: true, inverse: true },
    series: [
      { name: '录取线位次', type: 'line', data: years.map((y) => y.lineRank) },
      { name: '我的位次', type: 'line', data: years.map(() => rank.studentRank), symbol: 'none', lineStyle: { width: 3 } },
    ],
  };
}
