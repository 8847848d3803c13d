"""The demo provinces' score-to-rank tables (一分一段表, zq_score_rank), from simulated cohorts.

Every year with history (2023 to 2025) and the admission year 2026, every track and art category
of a province has a cohort of a few thousand students, each with a cultural and a professional
mark. The province sets its control line at a fixed share of its cohort, so a cohort sits where
that year's control line sits: the lines of the years move, the ranks they stand at move much
less. A table counts the cohort's students per score of one kind:

  * 北京 (tracks 文科 and 理科): the cultural and the professional score, the kinds its plans that
    rank by culture alone ("文*1+专*0") or by the professional score alone ("文*0+专*1") read;
  * 江苏 (物理类 and 历史类): the composite score (综合分) of that year's rule, its plans' kind.

An admission line is the score of the last student a major admitted, so each year's cohort also
holds, for every history line of its kind, a student with exactly that score: the lines are rows
of their tables and the ranks read from them agree with the cohort.

The cohorts draw from generators of their own, made after every other row is drawn, so the rows of
the other tables do not move.
"""

import math
import zlib
from collections import Counter

import engine_check

TABLE = "zq_score_rank"
YEARS = ("2026", "2025", "2024", "2023")
KIND_COMPOSITE = "composite"
KIND_CULTURAL = "cultural"
KIND_PROFESSIONAL = "professional"
CULTURE_FULL = 750
PROFESSIONAL_FULL = 300

# The marks of a cohort around the province's 本科 control line of the year: the mean this far
# above it (so that about 70% of the cohort clears it), this spread, and a little correlation
# between the two marks.
CULTURAL_ABOVE_LINE, CULTURAL_SPREAD = 34, 65
PROFESSIONAL_ABOVE_LINE, PROFESSIONAL_SPREAD = 12, 22
MARK_CORRELATION = 0.25
LOWEST_CULTURAL, LOWEST_PROFESSIONAL = 150, 60
# Students of a cohort per (art category, track); each year a few more or less.
COHORT_DRIFT = 0.03


def _kind_of_operator(operator):
    """The table kind a history line of this expression is on, or None."""
    if not operator:
        return None
    cultural, professional = engine_check.operator_weights(operator)
    if cultural > 0 and professional == 0:
        return KIND_CULTURAL
    if cultural == 0 and professional > 0:
        return KIND_PROFESSIONAL
    return None


def service_composite(cultural, professional, rule):
    """The composite as the service computes it: the scaled sum settled at six places, then
    rounded half away from zero to the rule's digits (so a decimal half is never off by one)."""
    value = (cultural * rule["culture_weight"] * rule["scale_to"] / rule["culture_full"]
             + professional * rule["professional_weight"] * rule["scale_to"]
             / rule["professional_full"])
    factor = 10.0 ** rule["round_digits"]
    settled = engine_check.round_half_away(value * factor, 6)
    return engine_check.round_half_away(settled, 0) / factor


def _table_rows(scores):
    """(score, count, cumulative) rows of a list of scores, highest first."""
    rows = []
    cumulative = 0
    for score, count in sorted(Counter(scores).items(), reverse=True):
        cumulative += count
        rows.append((score, count, cumulative))
    return rows


class Cohorts:
    """The rank tables of one province: `tracks`, `cohort_sizes` {(category, track): students},
    `control_line(category, track, year)` -> (cultural, professional) of its 本科 batch, the
    `kinds` it ranks by, `composite(year, category, cultural, professional)` for the composite
    kind, and its `history` rows, whose lines each add their last admitted student."""

    def __init__(self, province, id_prefix, rng, cohort_sizes, control_line, kinds, history,
                 composite=None):
        self.province = province
        self.rows = []
        lines = self._history_lines(history, kinds)
        number = 0
        for year in YEARS:
            for (category, track), size in cohort_sizes.items():
                students = round(size * (1 + rng.uniform(-COHORT_DRIFT, COHORT_DRIFT)))
                cultural_line, professional_line = control_line(category, track, year)
                marks = [self._marks(rng, cultural_line, professional_line)
                         for _ in range(students)]
                for kind in kinds:
                    if kind == KIND_CULTURAL:
                        scores = [c for c, _ in marks]
                    elif kind == KIND_PROFESSIONAL:
                        scores = [p for _, p in marks]
                    else:
                        scores = [composite(year, category, c, p) for c, p in marks]
                    # the last student each major admitted that year
                    scores += lines.get((year, track, category, kind), [])
                    for score, count, cumulative in _table_rows(scores):
                        number += 1
                        self.rows.append(
                            {
                                "id": f"{id_prefix}rank-{number:06d}",
                                "exam_province": province,
                                "year": year,
                                "category": track,
                                "major_type": category,
                                "score_kind": kind,
                                "score": float(score),
                                "count": count,
                                "cumulative": cumulative,
                            }
                        )

    @staticmethod
    def _history_lines(history, kinds):
        """(year, track, category, kind) -> the admission lines of that table's kind."""
        lines = {}
        for row in history:
            if row["admission_line"] <= 0:
                continue
            kind = _kind_of_operator(row["probability_operator"])
            if kind is None and KIND_COMPOSITE in kinds and not row["probability_operator"]:
                kind = KIND_COMPOSITE
            if kind not in kinds:
                continue
            key = (row["year"], row["category"], row["major_type"], kind)
            lines.setdefault(key, []).append(row["admission_line"])
        return lines

    @staticmethod
    def _marks(rng, cultural_line, professional_line):
        z_cultural = rng.gauss(0, 1)
        z_professional = (MARK_CORRELATION * z_cultural
                          + math.sqrt(1 - MARK_CORRELATION**2) * rng.gauss(0, 1))
        cultural = cultural_line + CULTURAL_ABOVE_LINE + CULTURAL_SPREAD * z_cultural
        professional = (professional_line + PROFESSIONAL_ABOVE_LINE
                        + PROFESSIONAL_SPREAD * z_professional)
        return (min(CULTURE_FULL, max(LOWEST_CULTURAL, round(cultural))),
                min(PROFESSIONAL_FULL, max(LOWEST_PROFESSIONAL, round(professional))))

    def checksum(self):
        """A digest of the rows the loader can compute in SQL as well: the bitwise XOR of the
        CRC-32 of "id|province|year|track|category|kind|score×100|count|cumulative" per row."""
        digest = 0
        for row in self.rows:
            text = "|".join(
                str(v) for v in (row["id"], row["exam_province"], row["year"], row["category"],
                                 row["major_type"], row["score_kind"], round(row["score"] * 100),
                                 row["count"], row["cumulative"]))
            digest ^= zlib.crc32(text.encode())
        return digest


# The loader's side of Cohorts.checksum.
CHECKSUM_SQL = (
    "SELECT COALESCE(BIT_XOR(CRC32(CONCAT_WS('|', id, exam_province, year, category, major_type, "
    "score_kind, CAST(ROUND(score * 100) AS SIGNED), count, cumulative))), 0) "
    "FROM zq_score_rank WHERE id LIKE 'demo-%'"
)
