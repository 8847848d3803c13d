"""The admission probability engine, restated in Python for the demo data.

The generator uses it to show, before anything is loaded, which probability band every candidate
major of a reference student falls into (`generate.py --check`). It follows the service's rules:
candidate selection, score conversion, control-line test, history difference, probability and
clamp; with a score's exam province, also the province's rows, the subject requirements and the
composite score (综合分) of the province's rule. It is a checking aid for the demo data only; the
service never runs it.
"""

import math

BANDS = (("hard", "难录取"), ("risky", "可冲击"), ("stable", "较稳妥"), ("safe", "可保底"))
HISTORY_YEARS = ("2025", "2024")
CONTROL_LINE_YEAR = "2026"
NO_PROBABILITY_CATEGORIES = ("表演类", "音乐类")
SPECIAL_SCHOOL_CODES = ("6530", "6085", "6110", "6065", "6050")
# A row without an exam province belongs to the home province, as the demo configuration sets it.
HOME_PROVINCE = "北京"


def round_half_away(value, places):
    factor = 10.0**places
    scaled = value * factor
    rounded = math.floor(abs(scaled) + 0.5)
    return math.copysign(rounded, scaled) / factor


def convert_into_score(cultural, professional, operator):
    score = 0.0
    if operator:
        for term in operator.split("+"):
            pieces = term.split("*")
            if len(pieces) != 2:
                continue
            try:
                coefficient = float(pieces[1])
            except ValueError:
                coefficient = 0.0
            score += (cultural if "文" in pieces[0] else professional) * coefficient
    return round_half_away(score, 4)


def operator_weights(operator):
    """(cultural weight, professional weight) of an expression such as "文*0.3+专*0.7"."""
    return convert_into_score(1, 0, operator), convert_into_score(0, 1, operator)


def composite_score(cultural, professional, rule):
    """The province's composite score (综合分) of a rule row, rounded as the rule says."""
    value = (cultural * rule["culture_weight"] * rule["scale_to"] / rule["culture_full"]
             + professional * rule["professional_weight"] * rule["scale_to"]
             / rule["professional_full"])
    return round_half_away(value, rule["round_digits"])


def province_of(row):
    return row.get("exam_province") or HOME_PROVINCE


def subjects_held(track, chosen):
    """The subjects a student holds for requirements: the 首选 subject of the track and the chosen
    ones, 思想政治 written 政治."""
    first = {"物理类": ["物理"], "历史类": ["历史"]}.get(track, [])
    return first + ["政治" if s == "思想政治" else s for s in chosen]


def missing_subjects(requirement, held):
    """The parts of a requirement ("不限", "物理+化学", "化学或生物") the subjects do not meet."""
    requirement = (requirement or "").strip()
    if requirement in ("", "不限"):
        return []
    missing = []
    for part in filter(None, (p.strip() for p in requirement.split("+"))):
        alternatives = [("政治" if s.strip() == "思想政治" else s.strip()) for s in part.split("或")]
        if not any(s in held for s in alternatives if s):
            missing.append(part)
    return missing


def crossing_control_line(rule, cultural, professional, cultural_line, special_line):
    if rule == "文线专排":
        return cultural >= cultural_line
    if rule == "专过文排":
        return professional >= special_line
    return cultural >= cultural_line and professional >= special_line


def history_difference(major_type, operator, history):
    total, count = 0.0, 0
    for year, entry in history.items():
        admission, control = entry["admission_line"], entry["control_line"]
        if admission <= 0 or control <= 0:
            continue
        diff = admission - control
        if major_type == "体育类":
            code = entry["enrollment_code"]
            if year == "2024" and code not in ("专过文排", "文过专排"):
                diff *= 7.5
            elif year == "2024" and code == "文过专排":
                diff *= 5
            elif year == "2023":
                continue
        elif entry["probability_operator"] != operator:
            continue
        total += diff
        count += 1
    return total / count if count else 0.0


def raw_probability(now, hist):
    if now == 0 and hist > 0:
        return 75 / hist
    if now == 0:
        return 50.0
    if now > 0 and hist <= 0:
        return now * 100 * 0.75
    if now < 0 and hist <= 0:
        return 0.0
    if hist != 0:
        return now / hist * 100 * 0.75
    return 0.0


def clamp(p):
    # monotonic: kept up to 95, 95 above it
    if p <= 0:
        return 0.0
    return min(p, 95.0)


def band_of(probability):
    if probability < 60:
        return "hard"
    if probability < 73:
        return "risky"
    if probability < 93:
        return "stable"
    return "safe"


def control_line_map(lines, category, track, province=HOME_PROVINCE):
    """Batch -> (cultural, special) of the control-line year; "本科A段" also serves "提前批"."""
    rows = [
        r
        for r in lines
        if r["year"] == CONTROL_LINE_YEAR
        and r["professional_category"] == category
        and r["category"] == track
        and province_of(r) == province
    ]
    rows.sort(key=lambda r: r["batch"], reverse=True)
    by_batch = {}
    for r in rows:
        if r["batch"] == "本科A段":
            by_batch["提前批"] = (r["cultural_score"], r["special_score"])
        by_batch[r["batch"]] = (r["cultural_score"], r["special_score"])
    return by_batch


def candidates_with_history(plans, history_rows, category, track, province=HOME_PROVINCE,
                            held=None):
    """The candidates of a student with their usable history; `held` (the subjects the student
    holds) leaves out the plans whose subject requirement they miss."""
    candidates = [
        p
        for p in plans
        if p["state"] > "0"
        and p["major_type"] == category
        and p["category"] == track
        and province_of(p) == province
        and (held is None or not missing_subjects(p.get("subject_requirement"), held))
    ]
    codes = {p["school_code"] for p in candidates}
    names = {p["major_name"] for p in candidates}
    index = {}
    for h in sorted(history_rows, key=lambda h: h["year"], reverse=True):
        if (
            h["rules_enroll_probability"] is None
            or h["admission_line"] <= 0
            or h["major_type"] != category
            or h["category"] != track
            or h["school_code"] not in codes
            or h["major_name"] not in names
            or h["year"] not in HISTORY_YEARS
            or province_of(h) != province
        ):
            continue
        index["_".join((h["school_code"], h["major_name"], h["batch"], h["year"]))] = h
    result = []
    for p in candidates:
        history = {}
        for year in HISTORY_YEARS:
            key = "_".join((p["school_code"], p["major_name"], p["batch"], year))
            if key in index:
                history[year] = index[key]
        result.append((p, history))
    return result


def probability(plan, history, score, lines, province_rule=None):
    """The probability pass for one candidate; None when the pass leaves it untouched (0). With
    the province's rule of the score's category, a plan without an operator expression is ranked
    by the composite score: the student's against this year's line made composite."""
    rule = plan["private_rules_enroll_probability"] or ""
    operator = plan["private_probability_operator"] or ""
    line = lines.get(plan["batch"]) or lines.get("本科")
    if line is None or not rule:
        return None
    if not operator and rule == "文过专排":
        operator = "文*0+专*1"
    elif not operator and rule == "专过文排":
        operator = "文*1+专*0"
    if not operator and province_rule is None:
        return 5.0
    english_min, cultural_min = plan["english_score_limitation"], plan["cultural_score_limitation"]
    if english_min > 0 and score["english"] < english_min:
        return 0.0
    if cultural_min > 0 and score["cultural"] < cultural_min:
        return 0.0
    if plan["major_type"] == "体育类" and plan["school_code"] in SPECIAL_SCHOOL_CODES:
        return 0.0
    if not crossing_control_line(rule, score["cultural"], score["professional"], *line):
        return 0.0
    if operator:
        student = convert_into_score(score["cultural"], score["professional"], operator)
    else:
        student = composite_score(score["cultural"], score["professional"], province_rule)
    if not plan["batch"] or rule == "文过专排主科":
        return 0.0
    if operator:
        now_line = convert_into_score(line[0], line[1], operator)
    else:
        now_line = composite_score(line[0], line[1], province_rule)
    if now_line <= 0:
        return 0.0
    hist = history_difference(plan["major_type"], operator, history)
    if hist == 0:
        return 0.0
    return clamp(raw_probability(student - now_line, hist))


def band_counts(plans, history_rows, lines, score, rules=()):
    """Band counts (and the number of candidates) for one student, as the major list shows them.
    A score naming its "province" reads that province's rows only and, with "subjects", leaves out
    the plans whose subject requirement it misses; `rules` are the province rule rows, of which the
    one of the score's province, category and the control-line year gives the composite."""
    counts = {key: 0 for key, _ in BANDS}
    category, track = score["category"], score["track"]
    province = score.get("province", HOME_PROVINCE)
    held = subjects_held(track, score["subjects"]) if "subjects" in score else None
    province_rule = next(
        (r for r in rules
         if r["province"] == province and r["year"] == CONTROL_LINE_YEAR
         and r["major_type"] == category), None)
    candidates = candidates_with_history(plans, history_rows, category, track, province, held)
    by_batch = control_line_map(lines, category, track, province)
    for plan, history in candidates:
        p = None
        if category not in NO_PROBABILITY_CATEGORIES:
            p = probability(plan, history, score, by_batch, province_rule)
        counts[band_of(p or 0.0)] += 1
    return counts, len(candidates)
