# Turns the recorded level-2 drive (wheel touches, pedal keys, OK clicks) into
# the same drive on the gamepad: the stick where the wheel was, the triggers for
# the pedal keys, A for OK.
#
# Run from the build folder:
#   python3 ../tests/tools/drive_on_gamepad.py SOURCE.txt OUT.txt HEADER.txt
import sys, struct, math, subprocess, os, tempfile
src, dst, header = sys.argv[1:4]
env=dict(os.environ, TILLMARK_ASSETS=os.path.abspath('../assets'))
# The wheel's angle after each frames command of the recorded drive.
probe=[]
for line in open(src):
    probe.append(line.rstrip('\n'))
    if line.startswith('frames') or line.startswith('seconds'):
        probe.append('print field /Canvas/Steer:SteeringScriptCS.wheelAngle')
recorded=subprocess.run(['./app/tillmark','--headless','--data-dir',tempfile.mkdtemp(),'--script','-'],
                        input='\n'.join(probe)+'\n', capture_output=True, text=True, env=env).stdout
angles=[float(l.split('=')[1]) for l in recorded.splitlines() if 'wheelAngle' in l]
def f(x): return struct.unpack('f', struct.pack('f', x))[0]
def bits(x): return struct.unpack('i', struct.pack('f', x))[0]
def unbits(i): return struct.unpack('f', struct.pack('i', i))[0]
DZ=f(0.15)
def wheel(axis):  # GamepadDriving::stickValue then holdAt, in float
    a=abs(axis)
    if not a>DZ: return 0.0
    v=min(f(f(a-DZ)/f(1-DZ)),1.0)
    v=math.copysign(v,axis)
    return f(max(-1.0,min(1.0,v))*f(200))
def axis_for(angle):
    t=f(angle)
    if t==0: return 0.0
    ideal=f(math.copysign(0.15+abs(t)/200*0.85, t))
    b=bits(ideal)
    # Near the dead zone the stick's steps are coarser than the wheel's: the nearest one.
    return min((unbits(b+d) for d in range(-40,41)), key=lambda x: abs(wheel(x)-t))
lines=[l.rstrip('\n') for l in open(src)]
out=[]; k=0; pending=None
for l in lines:
    if l.startswith('#'): continue
    if l.startswith('frames') or l.startswith('seconds'):
        out.append(l)
        if pending is not None:
            out[pending]='pad axis leftx %.9g'%axis_for(angles[k])
            pending=None
        k+=1; continue
    if l.startswith('load GamePlay'):
        out.append(l); out.append('pad connect'); continue
    if l.startswith('touch down'): continue
    if l.startswith('touch move'):
        if pending is None: pending=len(out); out.append('?')
        continue
    if l.startswith('touch up'):
        out.append('pad axis leftx 0'); continue
    m={'key down up':'pad axis righttrigger 1','key up up':'pad axis righttrigger 0',
       'key down down':'pad axis lefttrigger 1','key up down':'pad axis lefttrigger 0'}
    if l in m: out.append(m[l]); continue
    if l=='click /Canvas/PromptPanel/OkButton':
        # A press lands in the next frame's update, a click between frames:
        # press in the last frame before the click.
        j=max(i for i,o in enumerate(out) if o.startswith('frames'))
        n=int(out[j].split()[1])
        out[j:j+1]=(['frames %d'%(n-1)] if n>1 else [])+['pad button a down','frames 1','pad button a up',
                                                           'expect active /Canvas/PromptPanel == false']
        continue
    out.append(l)
open(dst,'w').write(open(header).read()+'\n'.join(out)+'\n')
