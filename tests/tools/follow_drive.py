# Drives the recorded level-2 drive again with another steering control. Each
# frame the recorded wheel angle, corrected by how far the vehicle is off the
# recorded path (heading and sideways distance), is followed by holding a turn
# key or steering button or letting go, the way a player taps them; the
# running error of the angles the physics reads is kept near zero.
#
# Run from the build folder:
#   python3 ../tests/tools/follow_drive.py keys|buttons|cruise SOURCE.txt OUT.txt HEADER.txt
# HEADER.txt holds the comment lines the new scenario starts with. "cruise"
# steers on the keys and, on the field, lets cruise (the K key) hold the
# accelerator: while it does, the drive follows the recorded path by place,
# not by time, since cruise keeps its own speed, and the recorded pedal
# presses but the accelerator's come where the recording had them on the path.
# Cruise holds the speed the recording left each pass at (where it last lifted
# its foot before the headland's brake): out of a turn the foot stays down from
# the field's entry speed until that speed, then K and the foot comes off; K
# again where the recording lifted its foot, and the drive goes on by time from
# there (the coast, the brake and the turn on the headland, on the pedals).
# Leaving the pass at the recording's speed keeps the turn by time on the
# recorded path; slower, it would lag behind it and cut the headland's cells.
import sys, subprocess, os, math, tempfile
scheme, src, dst, header = sys.argv[1:5]
env=dict(os.environ, TILLMARK_ASSETS=os.path.abspath('../assets'))
work=tempfile.mkdtemp()

# The recorded drive frame by frame: the wheel's angle, the vehicle's place, yaw and speed after each.
SPEED='field /Vehicles/Tractor2:TractorControlFLAT.currentSpeed'
probe=[]
for line in open(src):
    l=line.rstrip('\n')
    if l.startswith('frames'):
        for i in range(int(l.split()[1])):
            probe+=['frames 1','print field /Canvas/Steer:SteeringScriptCS.wheelAngle',
                    'print position /Vehicles/Tractor2','print rotation /Vehicles/Tractor2.world.y',
                    'print '+SPEED]
    else: probe.append(l)
recorded=subprocess.run(['./app/tillmark','--headless','--data-dir',work+'/recorded','--script','-'],
                        input='\n'.join(probe)+'\n', capture_output=True, text=True, env=env).stdout
ref=[]; cur=None
for l in recorded.splitlines():
    if 'wheelAngle' in l: cur=[float(l.split('=')[1])]
    elif l.startswith('position /Vehicles/Tractor2'): cur+= [float(v) for v in l.split('=')[1].split()]
    elif l.startswith('rotation /Vehicles/Tractor2'): cur.append(float(l.split('=')[1]))
    elif l.startswith(SPEED): cur.append(float(l.split('=')[1])); ref.append(cur)
game=subprocess.Popen(['./app/tillmark','--headless','--data-dir',work+'/follow','--script','-'],
                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
out=[]
def send(cmd, keep=True):
    game.stdin.write(cmd+'\n')
    if keep: out.append(cmd)
def ask(q):
    game.stdin.write('print '+q+'\n'); game.stdin.flush()
    while True:
        l=game.stdout.readline()
        if not l: raise SystemExit('the game stopped:\n'+'\n'.join(out[-20:]))
        if l.startswith(q+' = '): return l.split('=')[1].split()
        sys.stdout.write(l)
LEFT_BTN=(100,115); RIGHT_BTN=(235,115)   # steering buttons' centres, screen pixels from the bottom left
ACCEL=(1185,130); BRAKE=(1045,115)        # the pedals'
def steer_cmds(prev, new):
    c=[]
    if prev==new: return c
    if scheme!='buttons':
        if prev: c.append('key up '+('left' if prev<0 else 'right'))
        if new: c.append('key down '+('left' if new<0 else 'right'))
    else:
        if prev: b=LEFT_BTN if prev<0 else RIGHT_BTN; c.append('touch up %d %d %d'%(b[0],b[1],2 if prev<0 else 3))
        if new: b=LEFT_BTN if new<0 else RIGHT_BTN; c.append('touch down %d %d %d'%(b[0],b[1],2 if new<0 else 3))
    return c
pedal_map={'key down up':'touch down %d %d 1'%ACCEL,'key up up':'touch up %d %d 1'%ACCEL,
           'key down down':'touch down %d %d 1'%BRAKE,'key up down':'touch up %d %d 1'%BRAKE}
acc=0.0  # the engine's physics accumulator: which frames' wheel a physics step reads
def steps(a, ts):
    a+=min(ts/60,0.333); n=0
    while a+1e-9>=0.02: a-=0.02; n+=1
    return n, a
state=0; A=0.0; E=0.0
pose=None; prevpos=None
KH=6  # wheel degrees per degree of heading off the recorded one
KL=8  # wheel degrees per metre beside the recorded path
def frame(r):
    """One frame steering for recorded frame r; returns the vehicle's place."""
    global state, A, E, acc, pose, prevpos
    ts=float(ask('timescale')[0]); w,_=steps(acc,ts)
    T=ref[r][0]
    if pose and r>0:
        rx,rz,ryaw=ref[r-1][1],ref[r-1][3],ref[r-1][4]
        x,z,yaw=pose
        herr=(ryaw-yaw+540)%360-180
        fx,fz=math.sin(math.radians(yaw)),math.cos(math.radians(yaw))
        lat=(rx-x)*fz-(rz-z)*fx
        back=prevpos and ((x-prevpos[0])*fx+(z-prevpos[1])*fz)<-1e-4
        corr=KH*herr+KL*lat
        if back: corr=-corr
        T=max(-200,min(200,T+max(-80,min(80,corr))))
    def pred(s):
        if s: return max(-200,min(200,A+5*s))
        return A-(1 if A>0 else -1)*min(abs(A),200/60)
    if w: best=min((-1,0,1), key=lambda s: (abs(E+w*(pred(s)-T)), s!=state))
    else: best=min((-1,0,1), key=lambda s: (abs(pred(s)-T), s!=state))
    for c in steer_cmds(state,best): send(c)
    state=best
    send('frames 1')
    _,acc=steps(acc,ts)
    A=float(ask('field /Canvas/Steer:SteeringScriptCS.wheelAngle')[0]); E+=w*(A-T)
    p=[float(v) for v in ask('position /Vehicles/Tractor2')]
    yaw=float(ask('rotation /Vehicles/Tractor2.world.y')[0])
    prevpos=(pose[0],pose[1]) if pose else None
    pose=(p[0],p[2],yaw)

# The recorded drive's commands, each with the number of frames run before it.
events=[]; f=0
for line in open(src):
    l=line.rstrip('\n')
    if l.startswith('#') or not l: continue
    if l.startswith('frames'): f+=int(l.split()[1]); continue
    events.append((f,l))

field_start='expect pref allfollow == 200'
field_checks=('expect pref fasalkatti','expect pref allfollow == 300')
# Where the recording lifted its foot for the last time before each brake, and its speed there.
PEDAL=('key down up','key up up')
coast={}
for b,(_,l) in enumerate(events):
    if l!='key down down': continue
    k=max((k for k in range(b) if events[k][1] in PEDAL), default=None)
    if k is not None and events[k][1]=='key up up': coast[k]=ref[max(events[k][0]-1,0)][5]
def pass_speed(g):
    """The speed to cruise the pass at: the recording's where it next lifts its foot."""
    return next((v for k,v in sorted(coast.items()) if events[k][0]>=g), None)
cruising=False; k_up=False; cruise_frames=0; field_frames=0; accel=False
pending_checks=[]  # sent after the next frame
field_speed=0  # the speed the vehicle came onto the field at: above it the vehicle is out of a turn
def speed(): return float(ask(SPEED)[0])
def handle(k, on_field):
    global state, pose, k_up, accel
    l=events[k][1]
    if l.startswith('set pref int modeselectionz'):
        send('set pref int controlScheme %d'%(1 if scheme=='buttons' else 2))
    if l.startswith('touch'): return
    if scheme=='buttons' and l in pedal_map: send(pedal_map[l]); return
    if scheme=='cruise' and l.startswith(field_checks): return  # the field's end is checked where it comes
    if on_field:
        if k in coast and cruising and not k_up: send('key down k'); k_up=True; return
        if l in PEDAL and (cruising or l==('key down up' if accel else 'key up up')): return
        if l=='key up up' and k not in coast and field_speed and speed()>=field_speed:
            v=pass_speed(events[k][0])
            if v and speed()<v: return  # the foot stays down until cruise can take the pass's speed
    if l.startswith('seconds'):
        for c in steer_cmds(state,0): send(c)
        state=0
    send(l)
    if l in ('key down up','key up up'): accel=l=='key down up'
    if l.startswith('load'):
        pose=None
        # The scheme's controls, and only they, are on screen once the level runs.
        on_screen=scheme=='buttons'
        pending_checks.extend(['expect active /Canvas/SteerButtons == %s'%str(on_screen).lower(),
                               'expect active /Canvas/Accelerator == %s'%str(on_screen).lower()])

i=0; g=0; j=0; path=False; field=False
while True:
    if k_up: send('key up k'); k_up=False
    due=j if path else g
    while i<len(events) and events[i][0]<=due:
        l=events[i][1]; handle(i, field); i+=1
        if scheme=='cruise' and l==field_start:
            field=True; field_speed=speed()
    if not field and g>=len(ref): break
    r=min(j+1 if path else g, len(ref)-1)
    frame(r)
    for c in pending_checks: send(c)
    pending_checks.clear()
    if not path: g+=1
    if field:
        cruising=ask('field CruiseControl.cruising')[0]=='true'
        field_frames+=1; cruise_frames+=cruising
        if cruising and field_frames%600==0: send('expect field CruiseControl.cruising == true')
        if path:
            x,z=pose[0],pose[1]
            j=min(range(j,min(j+120,len(ref)-1)+1), key=lambda r: math.hypot(ref[r][1]-x,ref[r][3]-z))
            if not cruising: path=False; g=j+1
        elif cruising:
            path=True; j=g
        elif accel and not k_up and field_speed and pass_speed(g) and speed()>=max(field_speed,pass_speed(g)):
            send('key down k'); k_up=True
            send('key up up'); accel=False
        if field_frames%300==0:
            sys.stderr.write('field frame %d: recorded frame %d, cruise %s, at %.1f %.1f\n'%(field_frames,j if path else g,cruising,pose[0],pose[1]))
        if field_frames>20000: raise SystemExit('the field took too long')
        if ask('pref allfollow')[0]=='300':
            field=False
            if path: path=False; g=j+1
            send('expect pref allfollow == 300'); send('expect pref fasalkatti >= 210')
game.stdin.close(); rc=game.wait()
merged=[]
for c in out:
    if c.startswith('frames ') and merged and merged[-1].startswith('frames '):
        merged[-1]='frames %d'%(int(merged[-1].split()[1])+1)
    else: merged.append(c)
open(dst,'w').write(open(header).read()+'\n'.join(merged)+'\n')
print('game exit', rc, 'lines', len(merged), 'field frames', field_frames, 'with cruise on', cruise_frames)
sys.exit(rc)
