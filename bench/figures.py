#!/usr/bin/env python3
"""The performance figures of artadvisor, each a ratio of two things measured side by side.

Run by scripts/bench, which builds the binaries and starts the benchmark MariaDB and Redis
(scripts/services start bench). This program then prepares the data, starts its own server
instances and nginx, measures, prints one line per figure and stops everything it started.

Databases (one MariaDB server):
  artadvisor_bench       the home province's demo data, plus one 3,000-candidate set (美术类 理科,
                         rows "bench-")
  artadvisor_bench_x100  the demo data and 99 copies of the history, plan, school-child and
                         control-line rows made with INSERT ... SELECT: plans and control lines in
                         other categories (a student's candidates stay the same), history rows at
                         other schools, half of them also in other categories.
Server instances (one build, the same configuration but port, database and Redis database):
  demo on 8507 (Redis db 0), x100 on 8508 (db 1), and a short-lived one on 8509 (db 2) with the
  statement log on, whose log gives the statements a list request and a save run.
nginx on 8510 answers every request with the body of GET /api/user/auth/info.
Scaling (--only scaling): for k cores, a demo instance on 8511 (Redis db 3) and nginx on 8512
(k workers) pinned to CPUs 0..k-1 with taskset; wrk (-t4 -c128) and the stores on the CPUs after
them when the machine has enough, else on all of them (said in the output).
"""

import argparse
import http.client
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BASE_CONFIG = ROOT / "config" / "config.bench.yaml"

DEMO_DB = "artadvisor_bench"
X100_DB = "artadvisor_bench_x100"
COPIES = 99
PORT_DEMO, PORT_X100, PORT_CAPTURE, PORT_NGINX = 8507, 8508, 8509, 8510
PORT_SCALING, PORT_NGINX_SCALING = 8511, 8512
STUDENT_PASSWORD = "bench-student-2026"
STUDENTS = {  # user name -> (phone, track); the 理科 one gets the 3,000-candidate set
    "bench_art": ("13700000001", "文科"),
    "bench_art3k": ("13700000002", "理科"),
}
BIG_SET = 3000


def log(text):
    print(f"[bench] {text}", file=sys.stderr, flush=True)


def die(text):
    log(f"error: {text}")
    sys.exit(1)


# ---- configuration ---------------------------------------------------------------------------


def config_value(section, key):
    current = None
    for line in BASE_CONFIG.read_text().splitlines():
        if re.match(r"^[^\s#][^:]*:", line):
            current = line.split(":", 1)[0]
            continue
        m = re.match(rf"^\s+{key}:\s*(.*?)\s*(#.*)?$", line)
        if current == section and m:
            return m.group(1).strip("\"'")
    return ""


DB_PORT = int(config_value("database", "port"))
DB_USER = config_value("database", "username")
DB_PASSWORD = config_value("database", "password")


def instance_config(workdir, name, port, database, redis_db, log_mode):
    """The bench configuration with one instance's own values written over it."""
    text = BASE_CONFIG.read_text()
    replacements = [
        (r"(\n  port: )8507", rf"\g<1>{port}"),
        (r"(\n  database: )\S+", rf"\g<1>{database}"),
        (r"(\n  db: )\d+", rf"\g<1>{redis_db}"),
        (r"(\n  dir: )\S+", rf"\g<1>{workdir / name / 'logs'}"),
        (r"(\n  log_mode: )\S+", rf"\g<1>{'true' if log_mode else 'false'}"),
    ]
    for pattern, value in replacements:
        text, n = re.subn(pattern, value, text, count=1)
        if n != 1:
            die(f"config.bench.yaml lacks {pattern}")
    path = workdir / f"{name}.yaml"
    path.write_text(text)
    return path


# ---- MariaDB through its client ---------------------------------------------------------------


class Sql:
    """The mariadb client as the application user; the password stays in a private file."""

    def __init__(self, workdir):
        self.options = workdir / "client.cnf"
        self.options.write_text(
            "[client]\nhost=127.0.0.1\nport={}\nuser={}\npassword=\"{}\"\n"
            "default-character-set=utf8mb4\n".format(DB_PORT, DB_USER, DB_PASSWORD))
        self.options.chmod(0o600)
        self.client = shutil.which("mariadb") or shutil.which("mysql")

    def args(self, database):
        return [self.client, f"--defaults-file={self.options}", "--protocol=tcp", "--batch",
                "--skip-column-names", f"--database={database}"]

    def run(self, database, sql, check=True):
        out = subprocess.run(self.args(database), input=sql, capture_output=True, text=True)
        if check and out.returncode != 0:
            die(f"SQL on {database} failed: {out.stderr.strip()[:500]}")
        return out.stdout

    def scalar(self, database, sql):
        return self.run(database, sql).strip()

    def columns(self, database, table):
        rows = self.run(database, "SELECT column_name FROM information_schema.columns WHERE "
                        f"table_schema = '{database}' AND table_name = '{table}' "
                        "ORDER BY ordinal_position")
        return rows.split()


def admin_sql(sql):
    subprocess.run([str(ROOT / "scripts" / "services"), "sql", "bench"], input=sql, text=True,
                   check=True, capture_output=True)


# ---- data ------------------------------------------------------------------------------------


def copy_rows(sql, database, table, where, changed):
    """INSERT ... SELECT of COPIES copies of the rows matching `where`; `changed` maps a column
    to its SQL expression over the original row (alias t) and the copy number (s.seq)."""
    cols = sql.columns(database, table)
    exprs = [changed.get(c, f"t.`{c}`") for c in cols]
    sql.run(database,
            f"INSERT INTO `{table}` ({', '.join(f'`{c}`' for c in cols)}) SELECT "
            f"{', '.join(exprs)} FROM `{table}` t JOIN seq_1_to_{COPIES} s WHERE {where}")


def prepare_databases(sql, workdir):
    user = f"'{DB_USER}'"
    for host in ("127.0.0.1", "localhost"):
        admin_sql(f"CREATE DATABASE IF NOT EXISTS `{X100_DB}` CHARACTER SET utf8mb4 "
                  f"COLLATE utf8mb4_unicode_ci; GRANT ALL PRIVILEGES ON `{X100_DB}`.* TO "
                  f"{user}@'{host}';")
    schema = (ROOT / "db" / "schema.sql").read_text()
    sql.run(X100_DB, schema)  # idempotent; the demo database got it from scripts/services
    for database in (DEMO_DB, X100_DB):
        cfg = instance_config(workdir, f"data-{database}", PORT_DEMO, database, 0, False)
        # The home province alone: the figures compare with runs made before the second one.
        subprocess.run([str(ROOT / "scripts" / "demo-data"), "--home-only", "--config", str(cfg)],
                       check=True, stdout=subprocess.DEVNULL)

    # 99 copies, made once: rows whose ids begin with "x" (the demo loader keeps them).
    plans = int(sql.scalar(X100_DB, "SELECT COUNT(*) FROM zq_school_major WHERE id LIKE 'demo-%'"))
    copies = int(sql.scalar(X100_DB, "SELECT COUNT(*) FROM zq_school_major WHERE id LIKE 'x%'"))
    if copies != plans * COPIES:
        log(f"making the x100 tables in {X100_DB} (INSERT ... SELECT)")
        started = time.monotonic()
        for table in ("zq_school_major", "zq_history_major_enroll", "zq_school_child",
                      "zq_history_score_control_line"):
            sql.run(X100_DB, f"DELETE FROM `{table}` WHERE id LIKE 'x%'")
        new_id = "CONCAT('x', s.seq, '-', t.id)"
        other_school = "CONCAT(t.school_code, 'x', s.seq)"
        other_category = "CONCAT(t.major_type, 'x', s.seq)"
        copy_rows(sql, X100_DB, "zq_school_major", "t.id LIKE 'demo-%'",
                  {"id": new_id, "school_code": other_school, "major_type": other_category})
        copy_rows(sql, X100_DB, "zq_history_major_enroll", "t.id LIKE 'demo-%'", {
            "id": new_id, "school_code": other_school,
            "major_type": f"IF(s.seq % 2 = 1, {other_category}, t.major_type)"})
        copy_rows(sql, X100_DB, "zq_school_child", "t.id NOT LIKE 'x%'",
                  {"id": new_id, "school_code": other_school})
        copy_rows(sql, X100_DB, "zq_history_score_control_line", "t.id LIKE 'demo-%'", {
            "id": new_id,
            "professional_category": "CONCAT(t.professional_category, 'x', s.seq)"})
        sql.run(X100_DB, "ANALYZE TABLE zq_school_major, zq_history_major_enroll, "
                "zq_school_child, zq_history_score_control_line")
        log(f"  done in {time.monotonic() - started:.0f}s")

    # The 3,000-candidate set: 美术类 理科 plans (and their history) copied at other schools
    # until the track has exactly BIG_SET candidates.
    track = "t.major_type = '美术类' AND t.category = '理科' AND t.state > 0"
    have = int(sql.scalar(DEMO_DB, f"SELECT COUNT(*) FROM zq_school_major t WHERE {track}"))
    if have != BIG_SET:
        sql.run(DEMO_DB, "DELETE FROM zq_school_major WHERE id LIKE 'bench-%'; "
                "DELETE FROM zq_history_major_enroll WHERE id LIKE 'bench-%'")
        base = int(sql.scalar(DEMO_DB, f"SELECT COUNT(*) FROM zq_school_major t WHERE {track}"))
        missing = BIG_SET - base
        if missing < 0 or missing > base * 3:
            die(f"the demo data has {base} 美术类 理科 plans; cannot make {BIG_SET}")
        cols = sql.columns(DEMO_DB, "zq_school_major")
        exprs = {"id": "CONCAT('bench-', t.copy_no, '-', t.id)",
                 "school_code": "CONCAT(t.school_code, 'b', t.copy_no)"}
        sql.run(DEMO_DB, (
            "INSERT INTO zq_school_major ({}) SELECT {} FROM (SELECT t.*, s.seq AS copy_no FROM "
            "zq_school_major t JOIN seq_1_to_3 s WHERE {} AND t.id LIKE 'demo-%' "
            "ORDER BY s.seq, t.id LIMIT {}) t").format(
                ", ".join(f"`{c}`" for c in cols),
                ", ".join(exprs.get(c, f"t.`{c}`") for c in cols), track, missing))
        hcols = sql.columns(DEMO_DB, "zq_history_major_enroll")
        hexprs = {"id": "CONCAT('bench-', SUBSTRING_INDEX(SUBSTRING_INDEX(p.id, '-', 2), '-', -1),"
                        " '-', h.id)",
                  "school_code": "p.school_code"}
        sql.run(DEMO_DB, (
            "INSERT INTO zq_history_major_enroll ({}) SELECT {} FROM zq_school_major p JOIN "
            "zq_school_major o ON o.id = SUBSTRING(p.id, LOCATE('-demo-', p.id) + 1) JOIN "
            "zq_history_major_enroll h ON h.school_code = o.school_code AND h.major_name = "
            "o.major_name AND h.major_type = o.major_type AND h.category = o.category AND "
            "h.batch <=> o.batch WHERE p.id LIKE 'bench-%'").format(
                ", ".join(f"`{c}`" for c in hcols),
                ", ".join(hexprs.get(c, f"h.`{c}`") for c in hcols)))
        have = int(sql.scalar(DEMO_DB, f"SELECT COUNT(*) FROM zq_school_major t WHERE {track}"))
        if have != BIG_SET:
            die(f"made {have} 美术类 理科 candidates, not {BIG_SET}")


def forget_scores(sql):
    """Removes the bench students' scores and calculation rows of earlier runs, so that every
    run meets tables of the same size."""
    for database in (DEMO_DB, X100_DB):
        names = ", ".join(f"'{n}'" for n in STUDENTS)
        sql.run(database, (
            "DELETE cm FROM zq_calculation_major_2025_2 cm JOIN zq_user_score s ON s.id = "
            "cm.score_id JOIN sys_user u ON u.id = s.create_by WHERE u.username IN ({0}); "
            "DELETE s FROM zq_user_score s JOIN sys_user u ON u.id = s.create_by "
            "WHERE u.username IN ({0})").format(names))


def create_students(sql, workdir):
    tool = ROOT / "build" / os.environ.get("BUILD_PRESET", "release") / "artadvisor-admin"
    for database in (DEMO_DB, X100_DB):
        cfg = instance_config(workdir, f"admin-{database}", PORT_DEMO, database, 0, False)
        for name, (phone, _) in STUDENTS.items():
            out = subprocess.run([str(tool), "-c", str(cfg), "create-user", "--username", name,
                                  "--realname", "压测考生", "--phone", phone, "--if-absent"],
                                 input=STUDENT_PASSWORD + "\n", capture_output=True, text=True)
            if out.returncode != 0:
                die(f"artadvisor-admin create-user {name}: {out.stderr.strip()}")


# ---- processes -------------------------------------------------------------------------------


class Processes:
    """Everything this program starts, stopped by its own PID at the end."""

    def __init__(self):
        self.running = []

    def start(self, args, **kwargs):
        proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, **kwargs)
        self.running.append(proc)
        return proc

    def stop(self, proc, sig=signal.SIGTERM):
        if proc.poll() is None:
            proc.send_signal(sig)
            try:
                proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if proc in self.running:
            self.running.remove(proc)

    def stop_all(self):
        for proc in reversed(list(self.running)):
            self.stop(proc)


class Server:
    def __init__(self, procs, workdir, name, port, database, redis_db, log_mode=False,
                 cpus=None):
        self.name, self.port = name, port
        self.workdir = workdir / name
        self.workdir.mkdir(parents=True, exist_ok=True)
        cfg = instance_config(workdir, name, port, database, redis_db, log_mode)
        binary = ROOT / "build" / os.environ.get("BUILD_PRESET", "release") / "artadvisor"
        self.out = open(self.workdir / "stdout.txt", "wb")
        self.proc = procs.start(pinned(cpus, [str(binary), "-c", str(cfg)]), cwd=self.workdir,
                                stdout=self.out, stderr=subprocess.STDOUT)
        self.procs = procs
        deadline = time.monotonic() + 30
        while True:
            try:
                status, _ = self.request("GET", "/api/nope")
                if status == 404:
                    break
            except OSError:
                pass
            if self.proc.poll() is not None or time.monotonic() > deadline:
                die(f"server {name} did not start (see {self.workdir}/stdout.txt)")
            time.sleep(0.1)
        self.connection = None

    def request(self, method, path, body=None, token=None, keep=False):
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = f"Bearer {token}"
        if keep and self.connection:
            try:
                self.connection.request(method, path, body=body, headers=headers)
                res = self.connection.getresponse()
                return res.status, res.read()
            except (http.client.HTTPException, OSError):
                self.connection.close()  # closed by the server while idle: a new one
                self.connection = None
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        conn.request(method, path, body=body, headers=headers)
        res = conn.getresponse()
        data = res.read()
        if keep:
            self.connection = conn
        else:
            conn.close()
        return res.status, data

    def timed(self, method, path, body=None, token=None):
        started = time.perf_counter()
        status, data = self.request(method, path, body, token, keep=True)
        elapsed = time.perf_counter() - started
        if status != 200:
            die(f"{method} {path} on {self.name} answered {status}: {data[:300]!r}")
        return elapsed, data

    def login(self, username):
        # Students log in with their phone number.
        status, data = self.request("POST", "/api/user/auth/login", json.dumps(
            {"username": STUDENTS[username][0], "password": STUDENT_PASSWORD}))
        if status != 200:
            die(f"login of {username} on {self.name}: {status} {data[:300]!r}")
        return json.loads(data)["data"]["token"]

    def rss_kib(self):
        for line in Path(f"/proc/{self.proc.pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
        return 0

    def stop(self):
        self.procs.stop(self.proc)
        self.out.close()


def pinned(cpus, args):
    """The command run on the given CPUs only (a list of numbers), or anywhere when None."""
    if cpus is None:
        return args
    return ["taskset", "-c", ",".join(map(str, cpus))] + args


def start_nginx(procs, workdir, body, port=PORT_NGINX, cpus=None):
    workers = len(cpus) if cpus else 1
    site = workdir / f"nginx-{port}"
    (site / "root").mkdir(parents=True, exist_ok=True)
    (site / "root" / "body.json").write_bytes(body)
    # nginx's workers run as an unprivileged user when started by root: they must reach the body.
    workdir.chmod(0o711)
    for path in (site, site / "root"):
        path.chmod(0o755)
    (site / "root" / "body.json").chmod(0o644)
    conf = site / "nginx.conf"
    conf.write_text(f"""daemon off;
worker_processes {workers};
pid {site}/nginx.pid;
error_log {site}/error.log warn;
events {{ worker_connections 4096; }}
http {{
  access_log off;
  client_body_temp_path {site}/tmp;
  proxy_temp_path {site}/tmp;
  fastcgi_temp_path {site}/tmp;
  uwsgi_temp_path {site}/tmp;
  scgi_temp_path {site}/tmp;
  keepalive_requests 1000000;
  server {{
    listen 127.0.0.1:{port};
    root {site}/root;
    location / {{
      default_type application/json;
      try_files /body.json =404;
    }}
  }}
}}
""")
    (site / "tmp").mkdir(exist_ok=True)
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    proc = procs.start(pinned(cpus, [nginx, "-p", str(site), "-c", str(conf)]),
                       stdout=subprocess.DEVNULL,
                       stderr=open(site / "stderr.txt", "wb"))
    deadline = time.monotonic() + 10
    while True:
        try:
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            conn.request("GET", "/")
            if conn.getresponse().status == 200:
                return proc
        except OSError:
            pass
        if proc.poll() is not None or time.monotonic() > deadline:
            die(f"nginx did not start (see {site}/stderr.txt)")
        time.sleep(0.1)


# ---- load ------------------------------------------------------------------------------------


def wrk(port, path, connections, seconds, token=None, expect_ok=True, threads=2, cpus=None):
    """Requests per second of one wrk run (two threads unless told)."""
    args = pinned(cpus, ["wrk", f"-t{threads}", f"-c{connections}", f"-d{seconds}s", "--latency"])
    if token:
        args += ["-H", f"Authorization: Bearer {token}"]
    args.append(f"http://127.0.0.1:{port}{path}")
    out = subprocess.run(args, capture_output=True, text=True, timeout=seconds + 60).stdout
    m = re.search(r"Requests/sec:\s+([0-9.]+)", out)
    if not m:
        die(f"wrk gave no rate for {path}: {out}")
    bad = re.search(r"Non-2xx or 3xx responses:\s+(\d+)", out)
    if expect_ok and bad:
        die(f"wrk {path} on {port}: {bad.group(1)} answers were not 2xx")
    return float(m.group(1))


def alternate(rounds, *measures):
    """Runs the measures in alternating order, `rounds` times; one list of values per measure."""
    values = [[] for _ in measures]
    for r in range(rounds):
        order = range(len(measures)) if r % 2 == 0 else reversed(range(len(measures)))
        for i in order:
            values[i].append(measures[i]())
    return values


# ---- the statements of one request, read back from the statement log --------------------------


def read_statements(log_dir, since):
    """Statements logged after byte offset `since`: (text, rows) in order."""
    logs = sorted(Path(log_dir).glob("sql-*.log"))
    if not logs:
        die(f"no statement log in {log_dir}")
    text = logs[-1].read_bytes()[since:].decode()
    statements = []
    for record in text.split("\r\n"):
        m = re.match(r"[^\n]*\n\[[0-9.]+ms\] \[rows:[^\]]*\] (.*)\n$", record, re.S)
        if m:
            statements.append(m.group(1))
    return statements


def log_size(log_dir):
    logs = sorted(Path(log_dir).glob("sql-*.log"))
    return logs[-1].stat().st_size if logs else 0


def capture(server, method, path, body, token):
    log_dir = server.workdir / "logs"
    before = log_size(log_dir)
    server.timed(method, path, body, token)
    time.sleep(0.3)
    return read_statements(log_dir, before)


UUID = re.compile(r"'[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}'")


def replayable_save(sql, statements, username):
    """The save's statements with the ids of the rows it inserted replaced by fresh ones (the
    captured save committed them), the student's own id kept."""
    user_id = sql.scalar(DEMO_DB, f"SELECT id FROM sys_user WHERE username = '{username}'")
    score_id = sql.scalar(DEMO_DB, f"SELECT id FROM zq_user_score WHERE create_by = '{user_id}' "
                          "ORDER BY create_time DESC, id DESC LIMIT 1")
    fresh = {}

    def renew(m):
        if m.group(0) == f"'{user_id}'":
            return m.group(0)
        return fresh.setdefault(m.group(0), f"'{uuid.uuid4()}'")
    return [UUID.sub(renew, s).replace(f"'{score_id}'", f"'{score_id}-replay'")
            for s in statements]


def on_active_score(sql, statements, username):
    """The list's statements with the score they name replaced by the student's active one. They
    were captured for the score the capture saved; the saves after it retired that score, and
    the page query then matched no row, so MariaDB alone replayed a cheaper set than the list
    runs (an empty page)."""
    user_id = sql.scalar(DEMO_DB, f"SELECT id FROM sys_user WHERE username = '{username}'")
    active = sql.scalar(DEMO_DB, f"SELECT id FROM zq_user_score WHERE create_by = '{user_id}' "
                        "AND state = '1'")
    if not active:
        die(f"{username} has no active score to replay the list on")
    return [re.sub(r"score_id = '[^']*'", f"score_id = '{active}'", s) for s in statements]


def replay_rounds(sql, statements, rounds):
    """Runs the statements `rounds` times on one persistent connection, each round in a
    transaction that is rolled back (so every round meets the same rows); seconds per round,
    the rollback included, as the commit is in the server's time."""
    body = []
    for r in range(rounds):
        body.append(f"SELECT 'round-start', {r}, UNIX_TIMESTAMP(SYSDATE(6));")
        body.append("SET TRANSACTION ISOLATION LEVEL READ COMMITTED;")
        body.append("START TRANSACTION;")
        body += [s.rstrip(";") + ";" for s in statements
                 if not re.match(r"(?i)\s*(SET TRANSACTION|START TRANSACTION|COMMIT|ROLLBACK)",
                                 s)]
        body.append("ROLLBACK;")
        body.append(f"SELECT 'round-end', {r}, UNIX_TIMESTAMP(SYSDATE(6));")
    out = sql.run(DEMO_DB, "\n".join(body))
    marks = {}
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) == 3 and parts[0] in ("round-start", "round-end"):
            marks[(parts[0], int(parts[1]))] = float(parts[2])
    return [marks[("round-end", r)] - marks[("round-start", r)] for r in range(rounds)]


def replay_parallel(sql, statements, connections, seconds, cpus=None):
    """Statement sets per second with `connections` clients each running the set repeatedly.
    Each client reads its script from a file of its own: fed through pipes one after the other,
    the clients ran nearly one at a time and the figure was that of a single connection."""
    one = "\n".join(s.rstrip(";") + ";" for s in statements)
    # A first timing run sizes the load so that it lasts about `seconds`.
    started = time.perf_counter()
    sql.run(DEMO_DB, "\n".join([one] * 20))
    per_set = (time.perf_counter() - started) / 20
    repeat = max(20, int(seconds / max(per_set, 1e-4)))
    script = Path(tempfile.mkstemp(prefix="replay-", suffix=".sql")[1])
    script.write_text("\n".join([one] * repeat))
    try:
        started = time.perf_counter()
        clients = []
        for _ in range(connections):
            with script.open() as stdin:
                clients.append(subprocess.Popen(pinned(cpus, sql.args(DEMO_DB)), stdin=stdin,
                                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                                text=True))
        for c in clients:
            if c.wait() != 0:
                die(f"replay failed: {c.stderr.read()[:300]}")
        return repeat * connections / (time.perf_counter() - started)
    finally:
        script.unlink()


# ---- report ----------------------------------------------------------------------------------


def median(values):
    return statistics.median(values)


def line(name, measured, ratio, goal_text, met):
    print(f"{name:<52} {measured:<50} ratio {ratio:>7.3f}  goal {goal_text:<8} "
          f"{'met' if met else 'NOT MET'}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3, help="alternating rounds per figure")
    parser.add_argument("--seconds", type=int, default=5, help="length of one wrk run")
    parser.add_argument("--only", default="", help="comma-separated figure keys to run")
    parser.add_argument("--statements", default="",
                        help="directory to write the captured statements to (list.sql, ...)")
    opts = parser.parse_args()
    only = set(filter(None, opts.only.split(",")))

    def wanted(key):
        return not only or key in only

    procs = Processes()
    workdir = Path(tempfile.mkdtemp(prefix="artadvisor-bench-"))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    all_met = True
    try:
        sql = Sql(workdir)
        prepare_databases(sql, workdir)
        create_students(sql, workdir)
        forget_scores(sql)

        # Statements of a list request and of the two saves, from a server with the log on.
        capture_server = Server(procs, workdir, "capture", PORT_CAPTURE, DEMO_DB, 2, True)
        captured = {}
        for name, (_, track) in STUDENTS.items():
            token = capture_server.login(name)
            captured[f"save-{name}"] = replayable_save(
                sql, capture(capture_server, "POST", SAVE_PATH, save_body(track), token), name)
        token = capture_server.login("bench_art")
        # A list request as the load sees it: one request first, so that what the server keeps
        # from one request to the next (the score's counts, the score itself) is in place.
        capture_server.timed("GET", LIST_PATH, None, token)
        captured["list"] = capture(capture_server, "GET", LIST_PATH, None, token)
        capture_server.stop()
        for key, statements in captured.items():
            if not statements:
                die(f"no statements captured for {key}")
            if opts.statements:
                Path(opts.statements).mkdir(parents=True, exist_ok=True)
                (Path(opts.statements) / f"{key}.sql").write_text(
                    "".join(s.rstrip(";") + ";\n" for s in statements))

        demo = Server(procs, workdir, "demo", PORT_DEMO, DEMO_DB, 0)
        x100 = Server(procs, workdir, "x100", PORT_X100, X100_DB, 1)
        demo_token = demo.login("bench_art")
        demo_token3k = demo.login("bench_art3k")
        x100_token = x100.login("bench_art")
        # Each student needs a score before the list; the first saves also warm both servers.
        for _ in range(2):
            demo.timed("POST", SAVE_PATH, save_body("文科"), demo_token)
            x100.timed("POST", SAVE_PATH, save_body("文科"), x100_token)
            demo.timed("POST", SAVE_PATH, save_body("理科"), demo_token3k)

        print(f"{'figure':<52} {'measured (medians of ' + str(opts.rounds) + ' alternating rounds)':<50}",
              flush=True)

        if wanted("list-x100"):
            def p50(server, token):
                return lambda: median([server.timed("GET", LIST_PATH, None, token)[0]
                                       for _ in range(15)])
            d, x = alternate(opts.rounds, p50(demo, demo_token), p50(x100, x100_token))
            ratio = median(x) / median(d)
            all_met &= ratio <= 1.5
            line("major-list p50, tables x100 / demo size",
                 f"{median(x) * 1e3:.1f} ms / {median(d) * 1e3:.1f} ms", ratio, "<= 1.5",
                 ratio <= 1.5)

        if wanted("save-x100"):
            def save(server, token):
                return lambda: median([server.timed("POST", SAVE_PATH, save_body("文科"),
                                                    token)[0] for _ in range(3)])
            d, x = alternate(opts.rounds, save(demo, demo_token), save(x100, x100_token))
            ratio = median(x) / median(d)
            all_met &= ratio <= 1.5
            line("save-score, tables x100 / demo size",
                 f"{median(x) * 1e3:.0f} ms / {median(d) * 1e3:.0f} ms", ratio, "<= 1.5",
                 ratio <= 1.5)

        nginx = None
        if wanted("auth") or wanted("404"):
            _, info_body = demo.timed("GET", INFO_PATH, None, demo_token)
            nginx = start_nginx(procs, workdir, info_body)

        if wanted("auth"):
            a, n = alternate(opts.rounds,
                             lambda: wrk(PORT_DEMO, INFO_PATH, 64, opts.seconds, demo_token),
                             lambda: wrk(PORT_NGINX, "/", 64, opts.seconds))
            ratio = median(a) / median(n)
            all_met &= ratio >= 0.40
            line("guarded auth/info req/s / nginx (-c64)",
                 f"{median(a):.0f} / {median(n):.0f} req/s", ratio, ">= 0.40", ratio >= 0.40)

        if wanted("404"):
            a, n = alternate(opts.rounds,
                             lambda: wrk(PORT_DEMO, "/api/nope", 64, opts.seconds,
                                         expect_ok=False),
                             lambda: wrk(PORT_NGINX, "/", 64, opts.seconds))
            ratio = median(a) / median(n)
            all_met &= ratio >= 0.80
            line("unknown path (404) req/s / nginx (-c64)",
                 f"{median(a):.0f} / {median(n):.0f} req/s", ratio, ">= 0.80", ratio >= 0.80)
        if nginx is not None:
            procs.stop(nginx)

        if wanted("list-auth"):
            lst, auth = alternate(
                opts.rounds, lambda: wrk(PORT_DEMO, LIST_PATH, 16, opts.seconds, demo_token),
                lambda: wrk(PORT_DEMO, INFO_PATH, 16, opts.seconds, demo_token))
            ratio = median(lst) / median(auth)
            all_met &= ratio >= 0.10
            line("major-list req/s / auth/info req/s (-c16)",
                 f"{median(lst):.0f} / {median(auth):.0f} req/s", ratio, ">= 0.10",
                 ratio >= 0.10)

        if wanted("list-db"):
            # MariaDB gets the same cores in both runs, and the service with wrk, or the replay
            # clients, the others: unpinned, MariaDB alone had every core and the service's run
            # shared them with the service and wrk.
            listed = on_active_score(sql, captured["list"], "bench_art")
            clients, stores = split_cores()
            repin([demo.proc.pid], clients)
            repin(store_pids(), stores)
            lst, db = alternate(
                opts.rounds,
                lambda: wrk(PORT_DEMO, LIST_PATH, 16, opts.seconds, demo_token, cpus=clients),
                lambda: replay_parallel(sql, listed, 16, opts.seconds, clients))
            repin([demo.proc.pid] + store_pids(), None)
            ratio = median(lst) / median(db)
            all_met &= ratio >= 0.8
            where = (f"MariaDB and Redis on CPUs {stores[0]}-{stores[-1]}, the rest on "
                     f"{clients[0]}-{clients[-1]}" if stores else "all sharing every CPU")
            line("major-list req/s / its statements on MariaDB (16)",
                 f"{median(lst):.0f} / {median(db):.0f} per s "
                 f"({len(captured['list'])} statements)", ratio, ">= 0.8", ratio >= 0.8)
            print(f"{'':<52} ({where})", flush=True)

        if wanted("save-replay"):
            for name, token, track, candidates in (
                    ("bench_art", demo_token, "文科", "1,198"),
                    ("bench_art3k", demo_token3k, "理科", "3,000")):
                statements = captured[f"save-{name}"]
                app, rep = alternate(
                    opts.rounds,
                    lambda: median([demo.timed("POST", SAVE_PATH, save_body(track), token)[0]
                                    for _ in range(3)]),
                    lambda: median(replay_rounds(sql, statements, 3)))
                ratio = median(app) / median(rep)
                all_met &= ratio <= 1.15
                line(f"save-score ({candidates} candidates) / replay, 1 conn",
                     f"{median(app) * 1e3:.0f} ms / {median(rep) * 1e3:.0f} ms "
                     f"({len(statements)} statements)", ratio, "<= 1.15", ratio <= 1.15)

        if wanted("scaling"):
            _, info_body = demo.timed("GET", INFO_PATH, None, demo_token)
            all_met &= scaling(procs, workdir, info_body, opts)

        demo.stop()
        x100.stop()

        if wanted("engine"):
            bench = ROOT / "build" / os.environ.get("BUILD_PRESET", "release") / "bench" / \
                "bench_engine"
            out = subprocess.run([str(bench), "--benchmark_filter=BM_ProbabilityPass$",
                                  "--benchmark_repetitions=15", "--benchmark_format=json"],
                                 capture_output=True, text=True, check=True).stdout
            rates = [b["items_per_second"] for b in json.loads(out)["benchmarks"]
                     if b.get("run_type") == "iteration"]
            best = max(rates)
            all_met &= best >= 25e6
            line("probability pass, candidates/s, 1 core (best of 15)", f"{best / 1e6:.2f} M/s",
                 best / 25e6, ">= 25 M", best >= 25e6)

        if wanted("rss"):
            fresh = Server(procs, workdir, "rss", PORT_DEMO, DEMO_DB, 0)
            time.sleep(1)
            idle = fresh.rss_kib() / 1024
            token = fresh.login("bench_art")
            token3k = fresh.login("bench_art3k")
            for i in range(20):
                fresh.timed("POST", SAVE_PATH, save_body("文科" if i % 2 else "理科"),
                            token if i % 2 else token3k)
            wrk(PORT_DEMO, LIST_PATH, 256, opts.seconds, token)
            wrk(PORT_DEMO, INFO_PATH, 256, opts.seconds, token)
            time.sleep(1)
            loaded = fresh.rss_kib() / 1024
            fresh.stop()
            met = idle <= 15 and loaded <= 40
            all_met &= met
            print(f"{'RSS idle / after mixed load (MiB)':<52} "
                  f"{f'{idle:.1f} / {loaded:.1f} MiB (20 saves, 256-conn list and auth)':<50} "
                  f"{'':<13} goal <= 15 / <= 40  {'met' if met else 'NOT MET'}", flush=True)
    finally:
        procs.stop_all()
        shutil.rmtree(workdir, ignore_errors=True)
    return 0 if all_met else 3


def store_pids():
    """PIDs of the bench MariaDB and Redis as scripts/services reports them."""
    out = subprocess.run([str(ROOT / "scripts" / "services"), "status", "bench"],
                         capture_output=True, text=True).stdout
    return [int(m) for m in re.findall(r"\(pid (\d+)", out)]


def split_cores():
    """(CPUs for the service, wrk and clients; CPUs for the stores): the lower and the upper
    half of the machine, or (None, None) when it has too few to split."""
    cores = sorted(os.sched_getaffinity(0))
    if len(cores) < 4:
        return None, None
    half = (len(cores) + 1) // 2
    return cores[:half], cores[half:]


def repin(pids, cpus):
    """Moves every thread of the processes to `cpus` (all of them when None)."""
    cpus = cpus or sorted(os.sched_getaffinity(0))
    for pid in pids:
        subprocess.run(["taskset", "-a", "-cp", ",".join(map(str, cpus)), str(pid)],
                       capture_output=True)


def scaling(procs, workdir, info_body, opts):
    """The service and nginx on the same k CPUs: 404, guarded and list req/s per k."""
    cores = len(os.sched_getaffinity(0))
    ks = [k for k in (1, 2, 4) if k <= cores]
    if cores < 4 and cores not in ks:
        ks.append(cores)
    all_met = True
    print(f"scaling, machine of {cores} cores: the service and nginx pinned to the same k cores, "
          f"wrk -t4 -c128", flush=True)
    figures = {}
    for k in ks:
        service_cpus = list(range(k))
        rest = list(range(k, cores))
        if len(rest) >= 6:
            wrk_cpus, store_cpus, shared = rest[:4], rest[4:], False
        else:
            wrk_cpus, store_cpus, shared = None, None, True
        repin(store_pids(), store_cpus)
        server = Server(procs, workdir, f"scaling-{k}", PORT_SCALING, DEMO_DB, 3, cpus=service_cpus)
        token = server.login("bench_art")
        server.timed("POST", SAVE_PATH, save_body("文科"), token)
        nginx = start_nginx(procs, workdir, info_body, PORT_NGINX_SCALING, service_cpus)

        def load(port, path, token=None, ok=True):
            return lambda: wrk(port, path, 128, opts.seconds, token, ok, threads=4, cpus=wrk_cpus)

        n, nf, g, lst = alternate(opts.rounds, load(PORT_NGINX_SCALING, "/"),
                                  load(PORT_SCALING, "/api/nope", ok=False),
                                  load(PORT_SCALING, INFO_PATH, token),
                                  load(PORT_SCALING, LIST_PATH, token))
        procs.stop(nginx)
        server.stop()
        n, nf, g, lst = median(n), median(nf), median(g), median(lst)
        figures[k] = lst
        where = ("wrk and the stores share these cores and the rest" if shared else
                 f"wrk on {wrk_cpus[0]}-{wrk_cpus[-1]}, stores on {store_cpus[0]}-{store_cpus[-1]}")
        print(f"  k={k}: nginx {n:.0f}, 404 {nf:.0f}, guarded {g:.0f}, list {lst:.0f} req/s "
              f"({where})", flush=True)
        goal = 0.3 if k >= 4 else 0.4
        all_met &= nf / n >= 0.8 and g / n >= goal
        line(f"k={k}: 404 req/s / nginx (-c128)", f"{nf:.0f} / {n:.0f} req/s", nf / n, ">= 0.8",
             nf / n >= 0.8)
        line(f"k={k}: guarded auth/info req/s / nginx (-c128)", f"{g:.0f} / {n:.0f} req/s",
             g / n, f">= {goal}", g / n >= goal)
    repin(store_pids(), None)
    if 4 in figures:
        ratio = figures[4] / figures[1]
        all_met &= ratio >= 1.6
        line("major-list req/s, 4 cores / 1 core (-c128)",
             f"{figures[4]:.0f} / {figures[1]:.0f} req/s", ratio, ">= 1.6", ratio >= 1.6)
    return all_met


LIST_PATH = "/api/user/major/list?page=1&size=10"
SAVE_PATH = "/api/user/score/save-score"
INFO_PATH = "/api/user/auth/info"


def save_body(track):
    return json.dumps({
        "CognitioPolyclinic": track, "SubjectList": [], "ProfessionalCategory": "美术类",
        "ProfessionalCategoryChildren": [], "ProfessionalCategoryChildrenScore": {},
        "ProfessionalScore": 228, "CulturalScore": 480, "EnglishScore": 100,
        "ChineseScore": 100, "Province": "北京"}, ensure_ascii=False).encode()


if __name__ == "__main__":
    sys.exit(main())
